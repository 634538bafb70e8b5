#include "control/key_table.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace brenvoly {
namespace {

struct NamedKey {
  std::string_view code;
  std::uint16_t virtual_key;
};

constexpr std::array named_keys{
    NamedKey{"Backspace", 8},     NamedKey{"Tab", 9},          NamedKey{"Enter", 13},
    NamedKey{"ShiftLeft", 16},    NamedKey{"ShiftRight", 16},  NamedKey{"ControlLeft", 17},
    NamedKey{"ControlRight", 17}, NamedKey{"AltLeft", 18},     NamedKey{"AltRight", 18},
    NamedKey{"Escape", 27},       NamedKey{"Space", 32},       NamedKey{"ArrowLeft", 37},
    NamedKey{"ArrowUp", 38},      NamedKey{"ArrowRight", 39},  NamedKey{"ArrowDown", 40},
};

constexpr std::array modifier_virtual_keys{std::uint16_t{16}, std::uint16_t{17}, std::uint16_t{18}};

constexpr std::uint16_t f1_virtual_key = 112;
constexpr unsigned function_key_count = 12;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The one character after `prefix`, when the code is exactly that long.
std::optional<char> single_after(std::string_view code, std::string_view prefix) {
  if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return std::nullopt;
  return code.back();
}

std::optional<std::uint16_t> function_key(std::string_view code) {
  if (!code.starts_with('F')) return std::nullopt;
  std::string_view number = code.substr(1);
  if (number.starts_with('+')) number.remove_prefix(1);
  // from_chars would take a sign of its own; only digits may follow.
  if (number.empty() || !std::ranges::all_of(number, is_ascii_digit)) return std::nullopt;
  std::uint16_t n = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  if (n < 1 || n > function_key_count) return std::nullopt;
  return static_cast<std::uint16_t>(f1_virtual_key - 1 + n);
}

}  // namespace

std::optional<std::uint16_t> virtual_key_for_code(std::string_view code) {
  if (const auto named = std::ranges::find(named_keys, code, &NamedKey::code); named != named_keys.end()) {
    return named->virtual_key;
  }
  // Only letters and digits: any other character would name a system key (91 is a Windows
  // key, 144 Num Lock), which this table does not offer.
  if (const auto digit = single_after(code, "Digit")) {
    if (!is_ascii_digit(*digit)) return std::nullopt;
    return static_cast<std::uint16_t>(*digit);
  }
  if (const auto letter = single_after(code, "Key")) {
    if (!is_ascii_letter(*letter)) return std::nullopt;
    return static_cast<std::uint16_t>(*letter & ~0x20);  // upper case
  }
  return function_key(code);
}

bool is_modifier_virtual_key(std::uint16_t virtual_key) {
  return std::ranges::find(modifier_virtual_keys, virtual_key) != modifier_virtual_keys.end();
}

}  // namespace brenvoly
