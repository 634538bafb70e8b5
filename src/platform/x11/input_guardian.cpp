#include "platform/x11/input_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace brenvoly {
namespace {

std::string system_error(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Releases the spawn's attributes and file actions however `start` returns.
struct SpawnSettings {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSettings() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Reaps `pid` without waiting for it: at once if it has ended, else from a thread of its own,
// since a guardian still releasing, or stopped, must not hold up the caller. Without a thread
// it stays a zombie until this process ends.
void reap_in_background(pid_t pid) {
  if (waitpid(pid, nullptr, WNOHANG) != 0) return;
  try {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace

std::filesystem::path input_guardian_beside_this_program() {
  std::error_code unreadable;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  return executable.parent_path() / input_guardian_program_name;
}

expected<InputGuardian, std::string> InputGuardian::start(const std::filesystem::path& program,
                                                          std::string_view display_name) {
  // Close-on-exec: no other child of this process may keep the guardian's input open.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return unexpected(system_error("no socket for the input guardian", errno));
  }
  const int app_end = ends[0];
  const int guardian_end = ends[1];

  SpawnSettings settings;
  // Its own session, so that a signal to this process's group or terminal does not reach it;
  // no blocked signals inherited from the spawning thread.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&settings.attributes, &no_signals);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  // The socket as standard input and nothing else of ours: descriptors opened without
  // close-on-exec elsewhere in this process are closed too.
  posix_spawn_file_actions_adddup2(&settings.actions, guardian_end, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&settings.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);

  const std::string program_text = program.string();
  const std::string display(display_name);
  char* const arguments[] = {const_cast<char*>(program_text.c_str()), const_cast<char*>(display.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program_text.c_str(), &settings.actions, &settings.attributes, arguments, environ);
  close(guardian_end);
  if (spawned != 0) {
    close(app_end);
    return unexpected(system_error("cannot start the input guardian " + program_text, spawned));
  }
  // A guardian that stops reading must not stall injection.
  fcntl(app_end, F_SETFL, fcntl(app_end, F_GETFL) | O_NONBLOCK);
  return InputGuardian(app_end, pid);
}

InputGuardian::InputGuardian(InputGuardian&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), pid_(std::exchange(other.pid_, 0)) {}

InputGuardian::~InputGuardian() {
  if (socket_ >= 0) close(socket_);
  if (pid_ > 0) reap_in_background(pid_);
}

expected<void, GuardianUnheard> InputGuardian::tell(std::span<const GuardianMessage> messages) {
  if (messages.empty()) return {};
  // No SIGPIPE when the guardian is gone: that is an error like any other here.
  const ssize_t sent = send(socket_, messages.data(), messages.size_bytes(), MSG_NOSIGNAL);
  if (sent == static_cast<ssize_t>(messages.size_bytes())) return {};
  // Part of a write: its buffer filled meanwhile.
  const int error = sent < 0 ? errno : EAGAIN;
  return unexpected(GuardianUnheard{.behind = error == EAGAIN || error == EWOULDBLOCK,
                                    .reason = system_error("the input guardian cannot be told", error)});
}

// Reaped only once the socket is closed, so the id is still this guardian's.
void InputGuardian::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

}  // namespace brenvoly
