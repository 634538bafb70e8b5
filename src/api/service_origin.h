#pragma once
// Checking a service origin given at run time: "https://host[:port]" and nothing more, so that
// the API and signalling paths can be appended to it as they are to the build's origin.

#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

// The origin unchanged when it is one; else what is wrong with it, for a warning. The host is
// a name or IPv4 address (letters, digits, '-', '.') or an IPv6 address in brackets; the port,
// when present, is 1 to 65535.
expected<std::string, std::string> parse_service_origin(std::string_view text);

}  // namespace brenvoly
