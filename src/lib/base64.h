#pragma once
// Standard Base64 (RFC 4648: "+" and "/", padded with "="), appended to a text the caller
// owns, so that a prefix and the encoding share one allocation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace brenvoly {

constexpr std::size_t base64_length(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

void append_base64(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace brenvoly
