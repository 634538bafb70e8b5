#pragma once
// What each virtual-key code of the key table types on an X keyboard.

#include <cstdint>
#include <optional>

namespace brenvoly {

// An X keysym; none for a code the key table never gives.
std::optional<unsigned long> keysym_for_virtual_key(std::uint16_t virtual_key);

}  // namespace brenvoly
