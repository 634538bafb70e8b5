// The capture path on a private X server at the usual screen sizes, once for each way the
// screen can stand between two captures:
//   changed  a rectangle is filled with the other of two colours before each capture: the screen
//            is read, the same-picture check finds the change, and the frame goes through the JPEG
//            encode (quality 72, no chroma subsampling), the data URL and the reply's JSON;
//   redrawn  the rectangle is filled with its own colour again: the server reports drawing, so the
//            screen is read and the check compares every row to find nothing new, which is what a
//            read forced on a screen that did not change costs;
//   still    nothing is drawn: the capturer hands back its last image without reading and the
//            check skips it.
// Each stage is timed beside a plain memcpy of a frame of that size in the same iterations
// (ratio = stage / memcpy). reads_per_capture shows the path the captures really took; a changed
// screen whose change the capture missed stops the benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop/capture_records.h"
#include "desktop/frame_encoder.h"
#include "desktop/previous_picture.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_screen_capturer.h"
#include "support/xvfb_server.h"
#include "timed.h"

// Last: Xlib's macros break other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brenvoly {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

enum class Between { changed, redrawn, still };

// One server per screen size for the whole run, started on first use.
const XvfbServer& server_of_size(int width, int height) {
  static std::map<std::pair<int, int>, XvfbServer> servers;
  auto [server, fresh] = servers.try_emplace({width, height});
  if (fresh) {
    auto started = XvfbServer::start({.width = width, .height = height});
    if (!started) {
      std::fprintf(stderr, "cannot start Xvfb: %s\n", started.error().c_str());
      std::exit(1);
    }
    server->second = std::move(*started);
  }
  return server->second;
}

// Something like a desktop: a gradient, a few windows and lines of text-like specks, so
// the encoder meets edges and detail rather than flat colour.
std::vector<std::uint32_t> desktop_like_pixels(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = static_cast<std::uint32_t>(x * 255 / width) << 16 |
                            static_cast<std::uint32_t>(y * 255 / height) << 8 | 0x90;
      const bool in_window = (x / 480) % 2 == (y / 270) % 2;
      if (in_window) {
        noise = noise * 1103515245 + 12345;
        const bool text_row = (y % 18) < 11 && (x % 400) < 360;
        pixel = text_row && (noise >> 16) % 3 == 0 ? 0x202020 : 0xf4f4f4;
      }
      pixels[static_cast<std::size_t>(y) * width + x] = pixel;
    }
  }
  return pixels;
}

// Draws on the root window through a connection of its own, as another program would.
class RootPainter {
 public:
  explicit RootPainter(X11Display display)
      : display_(std::move(display)), gc_(XCreateGC(display_.get(), display_.root(), 0, nullptr)) {}
  RootPainter(const RootPainter&) = delete;
  RootPainter& operator=(const RootPainter&) = delete;
  ~RootPainter() { XFreeGC(display_.get(), gc_); }

  void put(std::vector<std::uint32_t>& pixels, int width, int height) {
    Display* x = display_.get();
    const int screen = DefaultScreen(x);
    XImage* image = XCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    XPutImage(x, display_.root(), gc_, image, 0, 0, 0, 0, width, height);
    image->data = nullptr;  // the vector keeps its memory
    XDestroyImage(image);
    XSync(x, False);
  }

  // Returns once the server has drawn it, so its drawing report is on its way to the capturer.
  void fill(std::uint32_t colour, int x, int y, int width, int height) {
    XSetForeground(display_.get(), gc_, colour);
    XFillRectangle(display_.get(), display_.root(), gc_, x, y, width, height);
    XSync(display_.get(), False);
  }

 private:
  X11Display display_;
  GC gc_;
};

void CapturePath(benchmark::State& state, Between between) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const XvfbServer& server = server_of_size(width, height);
  auto display = X11Display::open(server.display_name());
  auto capturer = X11ScreenCapturer::open(server.display_name());
  auto encoder = FrameEncoder::create();
  if (!display || !capturer || !encoder) return state.SkipWithError("cannot open the private X server");
  const auto monitors = read_x11_monitors(*display);
  if (!monitors || monitors->empty()) return state.SkipWithError("the private X server lists no monitor");
  const std::uint64_t key = monitors->front().key;

  RootPainter painter(std::move(*display));
  auto content = desktop_like_pixels(width, height);
  painter.put(content, width, height);
  // A dialog-sized change in the middle of the screen.
  constexpr std::uint32_t colours[] = {0x3060c0, 0xe0a020};
  const int change_width = width / 4, change_height = height / 4;
  const auto paint = [&](std::uint32_t colour) {
    painter.fill(colour, (width - change_width) / 2, (height - change_height) / 2, change_width, change_height);
  };
  paint(colours[0]);

  PreviousPicture previous;
  const auto first = (*capturer)->capture(key);
  if (!first) return state.SkipWithError("capture failed");
  previous.replace(*first);
  const std::uint64_t reads_before = (*capturer)->screen_reads();

  std::vector<std::uint8_t> copy(content.size() * 4);
  Milliseconds memcpy_ms{}, capture_ms{}, check_ms{}, jpeg_ms{}, url_ms{}, json_ms{};
  std::size_t jpeg_bytes = 0;
  CaptureFrame frame{1, 0, 0, {}};
  std::size_t shown = 0;
  for (auto _ : state) {
    if (between == Between::changed) paint(colours[shown = 1 - shown]);
    if (between == Between::redrawn) paint(colours[shown]);
    timed(memcpy_ms, [&] {
      std::memcpy(copy.data(), content.data(), copy.size());
      benchmark::DoNotOptimize(copy.data());
      return 0;
    });
    const auto image = timed(capture_ms, [&] { return (*capturer)->capture(key); });
    if (!image) return state.SkipWithError("capture failed");
    const bool changed = timed(check_ms, [&] { return previous.replace(*image); });
    if (changed != (between == Between::changed)) {
      return state.SkipWithError(changed ? "an unchanged screen was taken for changed"
                                         : "the capture missed the change drawn before it");
    }
    if (!changed) continue;  // as in the capture loop: the last data URL is sent again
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
  const auto report = [&](const char* name, Milliseconds total) {
    state.counters[std::string(name) + "_ms"] = total.count() / rounds;
    state.counters[std::string(name) + "_x_memcpy"] = total.count() / memcpy_ms.count();
  };
  state.counters["memcpy_ms"] = memcpy_ms.count() / rounds;
  report("capture", capture_ms);
  report("same_picture_check", check_ms);
  if (between == Between::changed) {
    report("jpeg", jpeg_ms);
    report("data_url", url_ms);
    report("frame_json", json_ms);
    state.counters["jpeg_kb"] = static_cast<double>(jpeg_bytes) / 1024;
  }
  state.counters["per_capture_ms"] = (capture_ms + check_ms + jpeg_ms + url_ms + json_ms).count() / rounds;
  state.counters["reads_per_capture"] = static_cast<double>((*capturer)->screen_reads() - reads_before) / rounds;
}

void at_usual_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"width", "height"})
      ->Args({1280, 800})
      ->Args({1920, 1080})
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
}
BENCHMARK_CAPTURE(CapturePath, changed, Between::changed)->Apply(at_usual_sizes);
BENCHMARK_CAPTURE(CapturePath, redrawn, Between::redrawn)->Apply(at_usual_sizes);
BENCHMARK_CAPTURE(CapturePath, still, Between::still)->Apply(at_usual_sizes);

}  // namespace
}  // namespace brenvoly
