#include "platform/host_name.h"

#include <sys/utsname.h>

#include "lib/ascii_text.h"

namespace brenvoly {

std::optional<std::string> operating_system_host_name() {
  utsname system{};
  if (::uname(&system) != 0 || system.nodename[0] == '\0') return std::nullopt;
  return std::string(system.nodename);
}

std::string operating_system_platform() {
  utsname system{};
  if (::uname(&system) != 0) return "unknown";
  return ascii_lowercase(system.sysname) + " " + ascii_lowercase(system.machine);
}

}  // namespace brenvoly
