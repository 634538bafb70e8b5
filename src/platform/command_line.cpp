#include "platform/command_line.h"

#include <fstream>
#include <iterator>

namespace brenvoly {

std::vector<std::string> process_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return split_command_line(content);
}

std::vector<std::string> split_command_line(std::string_view nul_terminated_arguments) {
  std::vector<std::string> arguments;
  while (!nul_terminated_arguments.empty()) {
    const std::size_t end = nul_terminated_arguments.find('\0');
    arguments.emplace_back(nul_terminated_arguments.substr(0, end));
    if (end == std::string_view::npos) break;
    nul_terminated_arguments.remove_prefix(end + 1);
  }
  return arguments;
}

}  // namespace brenvoly
