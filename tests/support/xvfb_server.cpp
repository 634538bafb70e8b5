#include "support/xvfb_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/x11/x11_display.h"
#include "support/patience.h"

// After GoogleTest: Xlib's macros would break its declarations.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

constexpr int display_fd_in_child = 3;

// The text Xvfb writes to its -displayfd, up to the line feed; empty when it exits first
// or stays silent for `timeout`.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return {};
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number;
    number += c;
  }
}

bool exited_within(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

void end_process(pid_t pid) {
  ::kill(pid, SIGTERM);
  if (exited_within(pid, 5s)) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

expected<pid_t, std::string> spawn_xvfb(const XvfbServer::Options& options, int display_fd) {
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(display_fd_in_child), "-noreset", "-nolisten",
                                "tcp", "-screen", "0",
                                std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                                    std::to_string(options.depth)};
  if (!options.shared_memory) args.insert(args.end(), {"-extension", "MIT-SHM"});
  if (!options.drawing_reports) args.insert(args.end(), {"-extension", "DAMAGE"});
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, display_fd, display_fd_in_child);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return unexpected(std::string("Xvfb could not be started"));
  return pid;
}

expected<void, std::string> wait_until_answering(const std::string& display_name) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    auto display = X11Display::open(display_name);
    if (display) return {};
    if (std::chrono::steady_clock::now() >= deadline) return unexpected(display.error());
    std::this_thread::sleep_for(20ms);
  }
}

Atom monitor_atom(const X11Display& display, const std::string& name) {
  return XInternAtom(display.get(), name.c_str(), False);
}

}  // namespace

bool XvfbServer::installed() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path folder(rest.substr(0, colon));
    std::error_code ignored;
    if (!folder.empty() && std::filesystem::exists(folder / "Xvfb", ignored)) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

expected<XvfbServer, std::string> XvfbServer::start(const Options& options) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return unexpected(std::string("pipe failed"));
  const auto pid = spawn_xvfb(options, pipe_fds[1]);
  ::close(pipe_fds[1]);
  if (!pid) {
    ::close(pipe_fds[0]);
    return unexpected(pid.error());
  }
  const std::string number = read_display_number(pipe_fds[0], patience);
  ::close(pipe_fds[0]);
  if (number.empty()) {
    end_process(*pid);
    return unexpected(std::string("Xvfb did not name its display"));
  }
  XvfbServer server(*pid, ":" + number);
  if (auto answering = wait_until_answering(server.display_name_); !answering) return unexpected(answering.error());
  return server;
}

XvfbServer XvfbServer::start_or_skip(const Options& options) {
  if (!installed()) {
    [] { GTEST_SKIP() << "Xvfb is not installed"; }();
    return {};
  }
  auto server = start(options);
  if (!server) {
    [&] { FAIL() << server.error(); }();
    return {};
  }
  return std::move(*server);
}

XvfbServer::XvfbServer(XvfbServer&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), display_name_(std::move(other.display_name_)) {}

XvfbServer& XvfbServer::operator=(XvfbServer&& other) noexcept {
  if (this != &other) {
    stop();
    pid_ = std::exchange(other.pid_, 0);
    display_name_ = std::move(other.display_name_);
  }
  return *this;
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop() {
  if (pid_ > 0) end_process(std::exchange(pid_, 0));
}

expected<void, std::string> XvfbServer::set_monitors(const std::vector<Monitor>& monitors) {
  auto display = X11Display::open(display_name_);
  if (!display) return unexpected(display.error());
  X11ErrorTrap trap(*display);
  int count = 0;
  XRRMonitorInfo* existing = XRRGetMonitors(display->get(), display->root(), False, &count);
  std::vector<RROutput> outputs;
  for (int i = 0; i < count; ++i) {
    if (existing[i].automatic) {
      outputs.insert(outputs.end(), existing[i].outputs, existing[i].outputs + existing[i].noutput);
    } else {
      XRRDeleteMonitor(display->get(), display->root(), existing[i].name);
    }
  }
  XRRFreeMonitors(existing);

  // The first monitor takes the server's outputs, whose own monitor then leaves the list.
  bool first = true;
  for (const Monitor& monitor : monitors) {
    XRRMonitorInfo info{};
    info.name = monitor_atom(*display, monitor.name);
    info.primary = monitor.primary ? True : False;
    info.x = monitor.x;
    info.y = monitor.y;
    info.width = monitor.width;
    info.height = monitor.height;
    // Physical size in millimetres, as at 96 dots per inch.
    info.mwidth = monitor.width * 254 / 960;
    info.mheight = monitor.height * 254 / 960;
    if (std::exchange(first, false)) {
      info.noutput = static_cast<int>(outputs.size());
      info.outputs = outputs.data();
    }
    XRRSetMonitor(display->get(), display->root(), &info);
  }
  return trap.sync();
}

expected<void, std::string> XvfbServer::remove_monitor(const std::string& name) {
  auto display = X11Display::open(display_name_);
  if (!display) return unexpected(display.error());
  X11ErrorTrap trap(*display);
  XRRDeleteMonitor(display->get(), display->root(), monitor_atom(*display, name));
  return trap.sync();
}

expected<void, std::string> XvfbServer::set_screen_size(int width, int height) {
  auto display = X11Display::open(display_name_);
  if (!display) return unexpected(display.error());
  Display* x = display->get();
  X11ErrorTrap trap(*display);
  const std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
      XRRGetScreenResourcesCurrent(x, display->root()), &XRRFreeScreenResources);
  if (!resources || resources->ncrtc < 1 || resources->noutput < 1) {
    return unexpected(std::string("the server offers no output to resize"));
  }
  std::string name = std::to_string(width) + "x" + std::to_string(height);
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned int>(width);
  mode.height = static_cast<unsigned int>(height);
  mode.hTotal = mode.width;
  mode.vTotal = mode.height;
  mode.dotClock = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 60;
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned int>(name.size());
  RROutput output = resources->outputs[0];
  const RRMode added = XRRCreateMode(x, display->root(), &mode);
  XRRAddOutputMode(x, output, added);
  // The output goes dark first: the screen cannot shrink under it.
  XRRSetCrtcConfig(x, resources.get(), resources->crtcs[0], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
  XRRSetScreenSize(x, display->root(), width, height, width * 254 / 960, height * 254 / 960);
  XRRSetCrtcConfig(x, resources.get(), resources->crtcs[0], CurrentTime, 0, 0, added, RR_Rotate_0, &output, 1);
  return trap.sync();
}

}  // namespace brenvoly
