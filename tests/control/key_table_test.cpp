#include "control/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brenvoly {
namespace {

struct KeyCase {
  std::string code;
  std::optional<std::uint16_t> virtual_key;
};

TEST(KeyTable, GivesTheVirtualKeyOfEverySupportedCode) {
  const std::vector<KeyCase> cases{
      {"Backspace", 8},   {"Tab", 9},           {"Enter", 13},       {"ShiftLeft", 16},   {"ShiftRight", 16},
      {"ControlLeft", 17}, {"ControlRight", 17}, {"AltLeft", 18},     {"AltRight", 18},    {"Escape", 27},
      {"Space", 32},      {"ArrowLeft", 37},    {"ArrowUp", 38},     {"ArrowRight", 39},  {"ArrowDown", 40},
      {"Digit0", 48},     {"Digit5", 53},       {"Digit9", 57},      {"KeyA", 65},        {"Keya", 65},
      {"KeyZ", 90},       {"Keyz", 90},         {"F1", 112},         {"F12", 123},        {"F01", 112},
      {"F+3", 114},       {"F0000000012", 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(virtual_key_for_code(c.code), c.virtual_key);
  }
}

TEST(KeyTable, RefusesEverythingElse) {
  const std::vector<std::string> codes{
      // Keys the table does not offer.
      "Delete", "Home", "PageUp", "CapsLock", "Numpad1", "MetaLeft", "Semicolon", "",
      // Case matters.
      "keyA", "enter", "f1",
      // Function keys outside 1..12 or not plain decimal.
      "F0", "F13", "F", "F+", "F-1", "F++1", "F 1", "F1 ", "F65536", "F99999",
      // Only letters after "Key" and digits after "Digit": other characters would name
      // system keys ("Key[" is 91, a Windows key).
      "Key1", "Key[", "Key]", "Key\\", "Key@", "Key ", "Key\xc3", "DigitA", "Digit/", "Digit:",
      // Too long or too short.
      "KeyAB", "Key", "Digit10", "Digit"};
  for (const auto& code : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(virtual_key_for_code(code), std::nullopt);
  }
}

}  // namespace
}  // namespace brenvoly
