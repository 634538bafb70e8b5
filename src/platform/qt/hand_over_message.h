#pragma once
// What a second launch sends to the running instance: its arguments and working folder, as
// one line of JSON.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

struct HandOver {
  std::vector<std::string> arguments;
  std::string working_directory;
  friend bool operator==(const HandOver&, const HandOver&) = default;
};

// A line longer than this is not a launch; the running instance drops it.
inline constexpr std::size_t max_hand_over_bytes = 1024 * 1024;

// The message with its final line feed.
std::string encode_hand_over(const HandOver& hand_over);
// One line without its line feed.
expected<HandOver, std::string> decode_hand_over(std::string_view line);

}  // namespace brenvoly
