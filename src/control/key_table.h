#pragma once
// The physical keys a controller may press, by the name the browser gives them, and the
// virtual-key code each one is injected and tracked as.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brenvoly {

// Matched exactly and case-sensitively: the named keys, "Digit0".."Digit9" (48..57),
// "KeyA".."KeyZ" and "Keya".."Keyz" (65..90), "F1".."F12" (112..123, written as an unsigned
// decimal with an optional "+" and leading zeros). Left and right modifiers share a code.
// Anything else is none.
std::optional<std::uint16_t> virtual_key_for_code(std::string_view code);

// Shift, Control and Alt: keys that change others and never type on their own.
bool is_modifier_virtual_key(std::uint16_t virtual_key);

}  // namespace brenvoly
