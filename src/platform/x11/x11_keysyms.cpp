#include "platform/x11/x11_keysyms.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace brenvoly {
namespace {

struct NamedKeysym {
  std::uint16_t virtual_key;
  unsigned long keysym;
};

constexpr std::array named{
    NamedKeysym{8, XK_BackSpace}, NamedKeysym{9, XK_Tab},      NamedKeysym{13, XK_Return},
    NamedKeysym{16, XK_Shift_L},  NamedKeysym{17, XK_Control_L}, NamedKeysym{18, XK_Alt_L},
    NamedKeysym{27, XK_Escape},   NamedKeysym{32, XK_space},   NamedKeysym{37, XK_Left},
    NamedKeysym{38, XK_Up},       NamedKeysym{39, XK_Right},   NamedKeysym{40, XK_Down},
};

constexpr std::uint16_t first_function_key = 112;  // F1
constexpr std::uint16_t function_key_count = 12;

}  // namespace

std::optional<unsigned long> keysym_for_virtual_key(std::uint16_t virtual_key) {
  if (const auto found = std::ranges::find(named, virtual_key, &NamedKeysym::virtual_key); found != named.end()) {
    return found->keysym;
  }
  // Digits and letters are their Latin-1 keysyms (letters in lower case, the unshifted key).
  if (virtual_key >= '0' && virtual_key <= '9') return XK_0 + (virtual_key - '0');
  if (virtual_key >= 'A' && virtual_key <= 'Z') return XK_a + (virtual_key - 'A');
  if (virtual_key >= first_function_key && virtual_key < first_function_key + function_key_count) {
    return XK_F1 + (virtual_key - first_function_key);
  }
  return std::nullopt;
}

}  // namespace brenvoly
