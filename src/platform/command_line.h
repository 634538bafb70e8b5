#pragma once
// The process's own command line; the one place that knows /proc/self/cmdline.

#include <string>
#include <string_view>
#include <vector>

namespace brenvoly {

// Every argument, the executable's path first, read anew on each call; empty when the
// command line cannot be read.
std::vector<std::string> process_command_line();

// Splits the kernel's form: each argument followed by one NUL byte.
std::vector<std::string> split_command_line(std::string_view nul_terminated_arguments);

}  // namespace brenvoly
