// One 1920x1080 frame through the capture path: the screen read (XShm), the JPEG encode
// (quality 72, no chroma subsampling), the data URL, the frame's JSON reply and the check that
// lets an unchanged screen skip the encoding (the screen is still here, so it finds no change), each beside
// a plain memcpy of the same 8 MB frame in the same iterations (ratio = stage / memcpy).
// Needs an X server of that size in $DISPLAY, e.g. Xvfb -screen 0 1920x1080x24.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop/capture_records.h"
#include "desktop/frame_encoder.h"
#include "desktop/previous_picture.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_screen_capturer.h"
#include "timed.h"

// Last: Xlib's macros break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brenvoly {
namespace {

constexpr int frame_width = 1920;
constexpr int frame_height = 1080;

// Something like a desktop: a gradient, a few windows and lines of text-like specks, so
// the encoder meets edges and detail rather than flat colour.
std::vector<std::uint32_t> desktop_like_pixels() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame_width) * frame_height);
  std::uint32_t noise = 12345;
  for (int y = 0; y < frame_height; ++y) {
    for (int x = 0; x < frame_width; ++x) {
      std::uint32_t pixel = static_cast<std::uint32_t>(x * 255 / frame_width) << 16 |
                            static_cast<std::uint32_t>(y * 255 / frame_height) << 8 | 0x90;
      const bool in_window = (x / 480) % 2 == (y / 270) % 2;
      if (in_window) {
        noise = noise * 1103515245 + 12345;
        const bool text_row = (y % 18) < 11 && (x % 400) < 360;
        pixel = text_row && (noise >> 16) % 3 == 0 ? 0x202020 : 0xf4f4f4;
      }
      pixels[static_cast<std::size_t>(y) * frame_width + x] = pixel;
    }
  }
  return pixels;
}

void paint_root(const X11Display& display, std::vector<std::uint32_t>& pixels) {
  Display* x = display.get();
  const int screen = DefaultScreen(x);
  XImage* image = XCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), frame_width, frame_height, 32, 0);
  GC gc = XCreateGC(x, display.root(), 0, nullptr);
  XPutImage(x, display.root(), gc, image, 0, 0, 0, 0, frame_width, frame_height);
  XFreeGC(x, gc);
  image->data = nullptr;  // the vector keeps its memory
  XDestroyImage(image);
  XSync(x, False);
}

void FramePipelineCompared(benchmark::State& state) {
  auto display = X11Display::open();
  auto capturer = X11ScreenCapturer::open("");
  auto encoder = FrameEncoder::create();
  if (!display || !capturer || !encoder) return state.SkipWithError("no X display in $DISPLAY");
  const auto monitors = read_x11_monitors(*display);
  if (!monitors || monitors->empty() || monitors->front().geometry->width != frame_width ||
      monitors->front().geometry->height != frame_height) {
    return state.SkipWithError("the first monitor of $DISPLAY is not 1920x1080");
  }
  auto content = desktop_like_pixels();
  paint_root(*display, content);
  const std::uint64_t key = monitors->front().key;
  std::vector<std::uint8_t> copy(content.size() * 4);

  std::chrono::duration<double, std::milli> memcpy_ms{}, capture_ms{}, same_ms{}, jpeg_ms{}, url_ms{}, json_ms{};
  std::size_t jpeg_bytes = 0;
  PreviousPicture previous;
  CaptureFrame frame{1, 0, 0, {}};
  for (auto _ : state) {
    timed(memcpy_ms, [&] {
      std::memcpy(copy.data(), content.data(), copy.size());
      benchmark::DoNotOptimize(copy.data());
      return 0;
    });
    const auto image = timed(capture_ms, [&] { return (*capturer)->capture(key); });
    if (!image) return state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(timed(same_ms, [&] { return previous.replace(*image); }));
    const auto jpeg = timed(jpeg_ms, [&] { return encoder->encode_jpeg(*image); });
    if (!jpeg) return state.SkipWithError("encode failed");
    jpeg_bytes = jpeg->size();
    frame.width = image->width;
    frame.height = image->height;
    timed(url_ms, [&] {
      write_jpeg_data_url(frame.data_url, *jpeg);
      return 0;
    });
    benchmark::DoNotOptimize(timed(json_ms, [&] { return capture_frame_to_json(frame); }));
  }
  const auto rounds = static_cast<double>(state.iterations());
  const auto report = [&](const char* name, std::chrono::duration<double, std::milli> total) {
    state.counters[std::string(name) + "_ms"] = total.count() / rounds;
    state.counters[std::string(name) + "_x_memcpy"] = total.count() / memcpy_ms.count();
  };
  state.counters["memcpy_ms"] = memcpy_ms.count() / rounds;
  report("capture", capture_ms);
  report("same_picture_check", same_ms);
  report("jpeg", jpeg_ms);
  report("data_url", url_ms);
  report("frame_json", json_ms);
  state.counters["three_stages_ms"] = (capture_ms + jpeg_ms + url_ms).count() / rounds;
  state.counters["jpeg_kb"] = static_cast<double>(jpeg_bytes) / 1024;
}
BENCHMARK(FramePipelineCompared)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace brenvoly
