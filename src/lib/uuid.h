#pragma once
// Random version-4 UUIDs in their 36-character lower-case hyphenated form.

#include <array>
#include <cstdint>
#include <string>

#include "lib/expected.h"

namespace brenvoly {

using UuidBytes = std::array<std::uint8_t, 16>;

// Sets the version (4) and variant (RFC 4122) bits and writes groups of 8, 4, 4, 4 and 12
// lower-case hexadecimal digits joined by hyphens.
std::string format_uuid_v4(UuidBytes bytes);

// Sixteen bytes from a cryptographically secure random source; fails only when that source
// cannot deliver them.
expected<std::string, std::string> random_uuid_v4();

}  // namespace brenvoly
