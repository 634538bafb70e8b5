#pragma once
// The app's side of the input guardian (input_guardian_main.cpp): a process of its own that
// releases what this process still holds down through XTest once this process is gone. The
// socket to it is the only link: it sees end of input however this process ends, and it
// holds nothing else of ours open.

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "lib/expected.h"
#include "platform/x11/input_guardian_message.h"

namespace brenvoly {

// The guardian program beside this process's own executable.
std::filesystem::path input_guardian_beside_this_program();

// Why a guardian did not take a message.
struct GuardianUnheard {
  bool behind = false;  // it is there but does not read: another one can take over
  std::string reason;
};

class InputGuardian {
 public:
  // Starts `program` to watch the display `display_name` ($DISPLAY when empty).
  static expected<InputGuardian, std::string> start(const std::filesystem::path& program,
                                                    std::string_view display_name);

  InputGuardian(InputGuardian&& other) noexcept;
  InputGuardian& operator=(InputGuardian&&) = delete;
  // Closes the socket, so that the guardian releases whatever is still held. Does not wait for
  // it: it acts on its own whether or not this process is still there, and one that is stopped
  // must hold up neither injection nor this process's end.
  ~InputGuardian();

  // One write, never waiting: fails when the guardian is gone or does not keep up.
  expected<void, GuardianUnheard> tell(std::span<const GuardianMessage> messages);

  // Ends the guardian before its socket closes, so that it never acts on what it was told:
  // for one that stopped keeping up.
  void kill();

 private:
  InputGuardian(int socket, pid_t pid) : socket_(socket), pid_(pid) {}

  int socket_ = -1;
  pid_t pid_ = 0;
};

}  // namespace brenvoly
