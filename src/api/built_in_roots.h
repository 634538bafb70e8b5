#pragma once
// The public root certificates compiled into the program (generated at build time).

#include <string_view>

namespace brenvoly {

// Every built-in root as PEM, one certificate after the other.
std::string_view built_in_root_certificates();

}  // namespace brenvoly
