// x_screen_probe: an X client for the two-instance session test and the session benchmarks.
// On the host's X server it shows a known picture, whose pixels the controller's video must
// carry, reports the input that reaches it, and draws numbers on request at known times.
//
// Run with DISPLAY set. Standard output carries one JSON object a line, each flushed at once;
// standard error carries only the reason for a failure.
//
// Start: one override-redirect window over the whole root window, mapped, raised, with the
// input focus, painted, synced; then
//   {"ready":true,"width":W,"height":H}
//
// The picture, in root coordinates, exact to the pixel (ranges include both ends):
//   Cells: 4 columns x 2 rows. Column c covers x from c*W/4 to (c+1)*W/4 - 1, row r covers
//   y from r*H/2 to (r+1)*H/2 - 1, divisions rounded down. Colours (R,G,B), row by row:
//     (255,0,0)    (0,255,0)    (0,0,255)    (255,255,255)
//     (255,255,0)  (0,255,255)  (255,0,255)  (0,0,0)
//   Code strip, over the cells and below the band at the top where the app's windows may
//   sit: a grey (128,128,128) rectangle x 48..591, y 144..207, and on it 16 squares of 32x32.
//   Square i (0..15) covers x 64+32i .. 95+32i, y 160..191 and shows bit 15-i of the code
//   (most significant bit first): white (255,255,255) for 1, black (0,0,0) for 0. Narrower
//   than 2368 pixels, the strip reaches past the first cell into the next ones. The code is
//   0 at start.
//
// Commands on standard input, one a line (spaces around it do not count):
//   code N    N from 0 to 65535, decimal or 0x hexadecimal: shows N in the strip, syncs
//             -> {"drawn":N,"t":T}  (N decimal, T read once the sync returned)
//   scene N   N as for code: repaints the whole screen with busy picture N instead of the
//             cells (a page of text-like glyph rows over a gradient, scrolled down 7 pixels
//             further for each N, so that two numbers in a row differ in every row of the
//             screen), the strip showing N, syncs -> {"scene":N,"t":T}. Until the next
//             pattern, raise and exposure repaint scene N with the code shown last.
//   raise     raises the window, takes the focus back, repaints, syncs -> {"raised":true}
//   pattern   repaints the cells with code 0, syncs -> {"painted":true}
//   held      what the X server holds down now, whoever pressed it (XQueryKeymap, XQueryPointer),
//             and the keys whose auto-repeat is off though it was on when the probe started
//             (XGetKeyboardControl: a setting of the whole server, which an injector changes)
//             -> {"keys":["Shift_L",...],"buttons":[1,...],"repeat_off":["a",...]}  (keys by
//             unshifted keysym name, in keycode order; buttons 1 to 5)
//   released  looks at the X server every millisecond until it holds nothing and every key's
//             auto-repeat is as at start -> {"keys_released":T1,"all_released":T2,
//             "repeat_restored":T3}  (T1: when it first held no key, T2: nothing, T3: nothing
//             and no auto-repeat off). The probe times the release itself, so a slow reader
//             cannot stretch the figures.
//             Other commands go on meanwhile; a second released restarts the watch.
//   quit      exits 0; so does the end of standard input
//   Anything else, or a line over 1024 bytes -> {"error":"<why>"}, and the probe goes on.
//
// Input reaching the window, printed as it arrives:
//   {"event":"key_press"|"key_release","keysym":"a","t":T}
//       the name (XKeysymToString) of the key's unshifted keysym, "NoSymbol" when it has none
//   {"event":"button_press"|"button_release","button":B,"x":X,"y":Y,"t":T}
//   {"event":"motion","x":X,"y":Y,"t":T}
//       X, Y: the pointer's root position
// Events already on the connection when a command arrives are printed before its answer.
// Exposure repaints the picture (with the code shown last). Any drawing writes each pixel
// once, with its final colour: a capture taken meanwhile never shows a half-drawn picture.
//
// T: CLOCK_MONOTONIC in nanoseconds as a decimal integer, the clock of Node's
// process.hrtime.bigint(); for events read right after the event left Xlib's queue. (Past
// 2^53 ns, 104 days of uptime, a parser into doubles rounds it by a few nanoseconds.)
//
// Exits 1 with a message on standard error when the X server goes away or refuses a request.

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/x11/x11_display.h"
#include "session_e2e/probe_command.h"
#include "session_e2e/scene_picture.h"
#include "session_e2e/screen_pattern.h"
#include "x11_input/x_input_window.h"

// Last: its macros clash with the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace brenvoly {
namespace {

using Json = nlohmann::ordered_json;  // keys in the order the protocol lists them

constexpr std::size_t longest_line = 1024;

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void print(const Json& line) {
  // Replaced rather than thrown: an error may quote input that is not UTF-8.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "x_screen_probe: %s\n", reason.c_str());
  return 1;
}

Json describe(const ObservedEvent& event, std::int64_t t) {
  using Type = ObservedEvent::Type;
  Json line;
  switch (event.type) {
    case Type::key_press:
    case Type::key_release: {
      const char* name = XKeysymToString(event.keysym);
      line = {{"event", event.type == Type::key_press ? "key_press" : "key_release"},
              {"keysym", name != nullptr ? name : "NoSymbol"}};
      break;
    }
    case Type::button_press:
    case Type::button_release:
      line = {{"event", event.type == Type::button_press ? "button_press" : "button_release"},
              {"button", event.button},
              {"x", event.x},
              {"y", event.y}};
      break;
    case Type::motion:
      line = {{"event", "motion"}, {"x", event.x}, {"y", event.y}};
      break;
  }
  line["t"] = t;
  return line;
}

class Probe {
 public:
  Probe(const X11Display& display, unsigned long window, int width, int height,
        const ScreenPattern::Palette& palette)
      : display_(display),
        trap_(display),
        window_(window),
        width_(width),
        height_(height),
        pattern_(display, window, width, height, palette) {
    XKeyboardState keyboard{};
    XGetKeyboardControl(display.get(), &keyboard);
    std::memcpy(auto_repeats_at_start_, keyboard.auto_repeats, sizeof auto_repeats_at_start_);
  }

  // The process's exit status.
  int run() {
    repaint();
    if (auto synced = trap_.sync(); !synced) return fail(synced.error());
    print(Json{{"ready", true}, {"width", width_}, {"height", height_}});

    while (true) {
      if (auto reported = report_events(); !reported) return fail(reported.error());
      pollfd watched[] = {{ConnectionNumber(display_.get()), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      if (::poll(watched, 2, release_watch_ ? 1 : -1) < 0) {
        if (errno == EINTR) continue;
        return fail(std::string("poll failed: ") + std::strerror(errno));
      }
      if (auto reported = report_events(); !reported) return fail(reported.error());
      watch_release();
      if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return fail("the X server connection was lost");
      }
      if (watched[1].revents == 0) continue;
      auto next = read_input();
      if (!next) return fail(next.error());
      if (*next == Next::stop) return 0;
    }
  }

 private:
  enum class Next { go_on, stop };

  expected<void, std::string> report_events() {
    Display* x = display_.get();
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      const std::int64_t t = monotonic_ns();
      if (event.type == Expose) {
        if (event.xexpose.count == 0) repaint();  // the last of a series
      } else if (auto observed = observe(event)) {
        print(describe(*observed, t));
      }
    }
    if (display_.lost()) return unexpected(std::string("the X server connection was lost"));
    return {};
  }

  // Performs the complete lines that standard input has now.
  expected<Next, std::string> read_input() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) return Next::go_on;
      return unexpected(std::string("reading standard input failed: ") + std::strerror(errno));
    }
    if (count == 0) {
      // A last line without its line feed still counts.
      if (pending_.empty() || skipping_) return Next::stop;
      auto next = perform(std::exchange(pending_, {}));
      if (!next) return next;
      return Next::stop;
    }
    for (const char c : std::string_view(buffer, static_cast<std::size_t>(count))) {
      if (c == '\n') {
        if (!std::exchange(skipping_, false)) {
          auto next = perform(std::exchange(pending_, {}));
          if (!next || *next == Next::stop) return next;
        }
      } else if (!skipping_) {
        pending_ += c;
        if (pending_.size() > longest_line) {
          print(Json{{"error", "line longer than " + std::to_string(longest_line) + " bytes"}});
          pending_.clear();
          skipping_ = true;  // up to its end
        }
      }
    }
    return Next::go_on;
  }

  expected<Next, std::string> perform(std::string_view line) {
    auto command = parse_probe_command(line);
    if (!command) {
      print(Json{{"error", command.error()}});
      return Next::go_on;
    }
    if (const auto* draw = std::get_if<DrawCode>(&*command)) {
      code_ = draw->code;
      pattern_.draw_code(code_);
      if (auto synced = trap_.sync(); !synced) return unexpected(synced.error());
      const std::int64_t t = monotonic_ns();
      print(Json{{"drawn", code_}, {"t", t}});
    } else if (const auto* scene = std::get_if<ShowScene>(&*command)) {
      if (!scenes_) {
        auto made = ScenePicture::create(display_, window_, width_, height_);
        if (!made) return unexpected(made.error());
        scenes_.emplace(std::move(*made));
      }
      code_ = scene->number;
      scene_ = scene->number;
      repaint();
      if (auto synced = trap_.sync(); !synced) return unexpected(synced.error());
      const std::int64_t t = monotonic_ns();
      print(Json{{"scene", code_}, {"t", t}});
    } else if (std::holds_alternative<RaiseWindow>(*command)) {
      if (auto raised = raise_and_focus(display_, window_); !raised) return unexpected(raised.error());
      // What covered the window is gone now; the answer promises the picture is back.
      repaint();
      if (auto synced = trap_.sync(); !synced) return unexpected(synced.error());
      print(Json{{"raised", true}});
    } else if (std::holds_alternative<ReadHeld>(*command)) {
      const HeldInput held = held_now();
      print(Json{{"keys", held.keys}, {"buttons", held.buttons}, {"repeat_off", held.repeat_off}});
    } else if (std::holds_alternative<WatchRelease>(*command)) {
      release_watch_.emplace();
      watch_release();
    } else if (std::holds_alternative<RepaintPattern>(*command)) {
      code_ = 0;
      scene_.reset();
      repaint();
      if (auto synced = trap_.sync(); !synced) return unexpected(synced.error());
      print(Json{{"painted", true}});
    } else {
      return Next::stop;
    }
    return Next::go_on;
  }

  // The whole picture shown now, each pixel written once.
  void repaint() {
    if (!scene_) {
      pattern_.paint(code_);
      return;
    }
    scenes_->show(*scene_, ScreenPattern::strip());
    pattern_.draw_code(code_);
  }

  struct HeldInput {
    std::vector<std::string> keys;
    std::vector<int> buttons;
    std::vector<std::string> repeat_off;
  };

  // The release watch's progress: when no key, then nothing, was held any more, once seen.
  struct ReleaseWatch {
    std::optional<std::int64_t> keys_released;
    std::optional<std::int64_t> all_released;
  };

  void watch_release() {
    if (!release_watch_) return;
    const HeldInput held = held_now();
    const std::int64_t t = monotonic_ns();
    const bool nothing_held = held.keys.empty() && held.buttons.empty();
    if (held.keys.empty() && !release_watch_->keys_released) release_watch_->keys_released = t;
    if (nothing_held && !release_watch_->all_released) release_watch_->all_released = t;
    if (!nothing_held || !held.repeat_off.empty()) return;
    print(Json{{"keys_released", *release_watch_->keys_released},
               {"all_released", *release_watch_->all_released},
               {"repeat_restored", t}});
    release_watch_.reset();
  }

  static bool has_bit(const char* bits, int code) { return (bits[code / 8] & (1 << (code % 8))) != 0; }

  std::string key_name(int code) const {
    const char* name = XKeysymToString(XkbKeycodeToKeysym(display_.get(), static_cast<KeyCode>(code), 0, 0));
    return name != nullptr ? name : "NoSymbol";
  }

  HeldInput held_now() const {
    Display* x = display_.get();
    char keymap[32] = {};
    XQueryKeymap(x, keymap);
    XKeyboardState keyboard{};
    XGetKeyboardControl(x, &keyboard);
    std::vector<std::string> keys;
    std::vector<std::string> repeat_off;
    for (int code = 8; code < 256; ++code) {
      if (has_bit(keymap, code)) keys.push_back(key_name(code));
      if (has_bit(auto_repeats_at_start_, code) && !has_bit(keyboard.auto_repeats, code)) {
        repeat_off.push_back(key_name(code));
      }
    }
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask);
    std::vector<int> buttons;
    constexpr unsigned int button_masks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (int button = 1; button <= 5; ++button) {
      if ((mask & button_masks[button - 1]) != 0) buttons.push_back(button);
    }
    return {std::move(keys), std::move(buttons), std::move(repeat_off)};
  }

  const X11Display& display_;
  X11ErrorTrap trap_;  // every request of the probe's own; checked at each sync
  unsigned long window_;
  int width_;
  int height_;
  ScreenPattern pattern_;
  std::optional<ScenePicture> scenes_;  // made on the first scene command
  std::optional<std::uint16_t> scene_;  // shown instead of the cells
  std::uint16_t code_ = 0;
  std::optional<ReleaseWatch> release_watch_;  // while a released command waits
  char auto_repeats_at_start_[32] = {};         // the desktop's own setting, a bit per keycode
  std::string pending_;    // the line read so far
  bool skipping_ = false;  // inside a line that was too long
};

int run_probe() {
  // A dropped X connection must reach Xlib's error handling rather than end the process on
  // a write. Output nobody reads is lost then; its reader's end shows on standard input.
  ::signal(SIGPIPE, SIG_IGN);
  auto display = X11Display::open();
  if (!display) return fail(display.error());
  auto window = open_input_window(*display);
  if (!window) return fail(window.error());
  auto palette = ScreenPattern::allocate_palette(*display);
  if (!palette) return fail(palette.error());
  Display* x = display->get();
  const int screen = DefaultScreen(x);
  Probe probe(*display, *window, DisplayWidth(x, screen), DisplayHeight(x, screen), *palette);
  return probe.run();
}

}  // namespace
}  // namespace brenvoly

int main() { return brenvoly::run_probe(); }
