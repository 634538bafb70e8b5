#include "platform/host_name.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>

namespace brenvoly {
namespace {

std::string lower_case(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<std::string> operating_system_host_name() {
  utsname system{};
  if (::uname(&system) != 0 || system.nodename[0] == '\0') return std::nullopt;
  return std::string(system.nodename);
}

std::string operating_system_platform() {
  utsname system{};
  if (::uname(&system) != 0) return "unknown";
  return lower_case(system.sysname) + " " + lower_case(system.machine);
}

}  // namespace brenvoly
