#pragma once
// Reading the process environment; the one place that calls getenv.

#include <optional>
#include <string>

namespace brenvoly {

// The variable's value, or none when it is unset.
std::optional<std::string> environment_variable(const char* name);

}  // namespace brenvoly
