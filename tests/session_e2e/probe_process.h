#pragma once
// The screen probe as the session test runs it: a child process on a given X display, with
// its standard input, output and error on pipes. Ended when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lib/expected.h"
#include "support/patience.h"

namespace brenvoly {

class ProbeProcess {
 public:
  // Throws when the program cannot be started.
  explicit ProbeProcess(const std::string& display_name);
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;
  ~ProbeProcess();

  // Writes `text` to its standard input as it is.
  void write(std::string_view text);
  // Closes its standard input: the end of input.
  void close_input();

  // Its next line of output, parsed; fails when none comes within `timeout`, the output
  // ends, or the line is not JSON.
  expected<nlohmann::json, std::string> next_line(std::chrono::milliseconds timeout = patience);

  // Its exit status (128 + the signal when a signal ended it), once it ended; none when it
  // still runs after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = patience);
  // What it wrote to standard error; complete once it ended.
  std::string error_output();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string unread_;      // output read past the last line taken
  std::string error_text_;  // standard error read so far
  std::optional<int> exit_status_;
};

}  // namespace brenvoly
