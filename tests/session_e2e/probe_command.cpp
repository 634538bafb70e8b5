#include "session_e2e/probe_command.h"

#include <charconv>
#include <limits>

namespace brenvoly {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Decimal, or hexadecimal after 0x; nothing else on the line.
expected<std::uint16_t, std::string> parse_number(std::string_view name, std::string_view argument) {
  int base = 10;
  if (argument.starts_with("0x") || argument.starts_with("0X")) {
    argument.remove_prefix(2);
    base = 16;
  }
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), value, base);
  if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() ||
      value > std::numeric_limits<std::uint16_t>::max()) {
    return unexpected(std::string(name) + " takes one whole number from 0 to 65535");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

expected<ProbeCommand, std::string> parse_probe_command(std::string_view line) {
  line = trimmed(line);
  const auto space = line.find(' ');
  const std::string_view name = line.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : trimmed(line.substr(space));
  if (name.empty()) return unexpected(std::string("empty line"));
  if (name == "code" || name == "scene") {
    auto number = parse_number(name, argument);
    if (!number) return unexpected(number.error());
    if (name == "code") return ProbeCommand{DrawCode{*number}};
    return ProbeCommand{ShowScene{*number}};
  }
  if (name != "raise" && name != "pattern" && name != "held" && name != "released" && name != "quit") {
    return unexpected("unknown command \"" + std::string(name) + "\"");
  }
  if (!argument.empty()) return unexpected(std::string(name) + " takes no argument");
  if (name == "raise") return ProbeCommand{RaiseWindow{}};
  if (name == "pattern") return ProbeCommand{RepaintPattern{}};
  if (name == "held") return ProbeCommand{ReadHeld{}};
  if (name == "released") return ProbeCommand{WatchRelease{}};
  return ProbeCommand{Quit{}};
}

}  // namespace brenvoly
