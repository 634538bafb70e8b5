#pragma once
// A private X server for tests: Xvfb on a display number it picks itself (-displayfd), so
// tests never collide with another server; stopped when the object goes away.
//
//   XvfbServer server = XvfbServer::start_or_skip({.width = 1920, .height = 1080});
//   if (!server.running()) return;  // skipped: Xvfb is not installed
//
// RandR monitors can be laid over the screen, as a machine with several displays has.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

class XvfbServer {
 public:
  struct Options {
    int width = 1280;
    int height = 800;
    int depth = 24;
    bool shared_memory = true;  // off: the server offers no MIT-SHM
    bool drawing_reports = true;  // off: the server offers no DAMAGE
  };

  struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
  };

  // Whether the Xvfb program can be found on PATH.
  static bool installed();
  // Starts a server and waits until it takes connections.
  static expected<XvfbServer, std::string> start(const Options& options);
  // As start, inside a test or its SetUp: a missing Xvfb skips the test, any other
  // failure fails it; both give a server that is not running.
  static XvfbServer start_or_skip(const Options& options);

  XvfbServer() = default;
  XvfbServer(XvfbServer&& other) noexcept;
  XvfbServer& operator=(XvfbServer&& other) noexcept;
  ~XvfbServer();

  bool running() const { return pid_ > 0; }
  // ":N", for XOpenDisplay or $DISPLAY.
  const std::string& display_name() const { return display_name_; }

  // Replaces the monitors of the screen with these, in order; the first takes over the
  // screen's output, so the server lists no monitor of its own besides them.
  expected<void, std::string> set_monitors(const std::vector<Monitor>& monitors);
  expected<void, std::string> remove_monitor(const std::string& name);
  // Changes the screen's resolution through RandR, as a user does in the display settings;
  // no larger than the size the server started with.
  expected<void, std::string> set_screen_size(int width, int height);

  // Ends the server now (as when the X server goes away under its clients).
  void stop();

 private:
  XvfbServer(pid_t pid, std::string display_name) : pid_(pid), display_name_(std::move(display_name)) {}

  pid_t pid_ = 0;
  std::string display_name_;
};

}  // namespace brenvoly
