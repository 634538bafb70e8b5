#pragma once
// What the operating system says about this computer.

#include <optional>
#include <string>

namespace brenvoly {

// The computer's network host name; none when the system gives an empty or no name.
std::optional<std::string> operating_system_host_name();

// The system's name and the processor architecture, lower-case and joined by one blank
// ("linux x86_64").
std::string operating_system_platform();

}  // namespace brenvoly
