#include "control/pointer_buttons.h"

#include <algorithm>
#include <array>

namespace brenvoly {
namespace {

struct NamedButton {
  std::string_view name;
  PointerButton button;
};

constexpr std::array buttons{NamedButton{"left", PointerButton::left}, NamedButton{"right", PointerButton::right},
                             NamedButton{"middle", PointerButton::middle}};

}  // namespace

std::optional<PointerButton> pointer_button_named(std::string_view name) {
  const auto found = std::ranges::find(buttons, name, &NamedButton::name);
  if (found == buttons.end()) return std::nullopt;
  return found->button;
}

std::string_view pointer_button_name(PointerButton button) {
  return std::ranges::find(buttons, button, &NamedButton::button)->name;
}

}  // namespace brenvoly
