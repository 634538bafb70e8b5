#include "session_e2e/probe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

// This environment with DISPLAY set to `display_name`.
std::vector<std::string> environment_for(const std::string& display_name) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("DISPLAY=")) variables.emplace_back(*variable);
  }
  variables.push_back("DISPLAY=" + display_name);
  return variables;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ProbeProcess::ProbeProcess(const std::string& display_name) {
  int input[2], output[2], errors[2];
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  // Writing to a probe that died fails the test rather than ending it.
  ::signal(SIGPIPE, SIG_IGN);

  std::string program = X_SCREEN_PROBE_PATH;
  std::vector<std::string> args{program};
  std::vector<std::string> variables = environment_for(display_name);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, pointers_to(args).data(),
                                  pointers_to(variables).data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors[1]);
  input_ = input[1];
  output_ = output[0];
  errors_ = errors[0];
  if (spawned != 0) {
    pid_ = -1;
    close_input();
    close_fd(output_);
    close_fd(errors_);
    throw std::runtime_error(program + " could not be started: " + std::strerror(spawned));
  }
}

ProbeProcess::~ProbeProcess() {
  close_input();
  if (pid_ > 0 && !wait_for_exit(5s)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_fd(output_);
  close_fd(errors_);
}

void ProbeProcess::write(std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(input_, text.data() + written, text.size() - written);
    if (count <= 0) return;  // it ended; what it said before tells why
    written += static_cast<std::size_t>(count);
  }
}

void ProbeProcess::close_input() { close_fd(input_); }

expected<nlohmann::json, std::string> ProbeProcess::next_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (const auto end = unread_.find('\n'); end != std::string::npos) {
      const std::string line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      if (parsed.is_discarded()) return unexpected("not a JSON line: " + line);
      return parsed;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{output_, POLLIN, 0};
    if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) {
      return unexpected("no line within " + std::to_string(timeout.count()) + " ms; pending: \"" + unread_ + "\"");
    }
    char buffer[4096];
    const ssize_t count = ::read(output_, buffer, sizeof buffer);
    if (count <= 0) return unexpected("the output ended; standard error: " + error_output());
    unread_.append(buffer, static_cast<std::size_t>(count));
  }
}

std::optional<int> ProbeProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return exit_status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

std::string ProbeProcess::error_output() {
  pollfd readable{errors_, POLLIN, 0};
  char buffer[4096];
  while (::poll(&readable, 1, 0) > 0) {
    const ssize_t count = ::read(errors_, buffer, sizeof buffer);
    if (count <= 0) break;
    error_text_.append(buffer, static_cast<std::size_t>(count));
  }
  return error_text_;
}

}  // namespace brenvoly
