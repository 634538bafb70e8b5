#pragma once
// The end of the process when start-up cannot go on: one line on standard error, then exit
// code 101, without running destructors of a half-built application.

#include <string_view>

namespace brenvoly {

inline constexpr int fatal_exit_code = 101;

[[noreturn]] void fatal_error(std::string_view message);

}  // namespace brenvoly
