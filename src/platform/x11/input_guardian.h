#pragma once
// The app's side of the input guardian (input_guardian_main.cpp): a process of its own that
// releases what this process still holds down through XTest once this process is gone. The
// socket to it is the only link: it sees end of input however this process ends, and it
// holds nothing else of ours open.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/expected.h"
#include "platform/x11/input_guardian_message.h"

namespace brenvoly {

// The guardian program beside this process's own executable.
std::filesystem::path input_guardian_beside_this_program();

class InputGuardian {
 public:
  // Starts `program` to watch the display `display_name` ($DISPLAY when empty).
  static expected<InputGuardian, std::string> start(const std::filesystem::path& program,
                                                    std::string_view display_name);

  InputGuardian(InputGuardian&& other) noexcept;
  InputGuardian& operator=(InputGuardian&&) = delete;
  // Closes the socket, so the guardian releases whatever is still held, and waits for it.
  ~InputGuardian();

  // One write, never waiting: fails when the guardian is gone or does not keep up.
  expected<void, std::string> tell(const GuardianMessage& message);

 private:
  InputGuardian(int socket, pid_t pid) : socket_(socket), pid_(pid) {}

  int socket_ = -1;
  pid_t pid_ = 0;
};

}  // namespace brenvoly
