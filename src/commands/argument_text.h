#pragma once
// Reading a call's argument object from the text the page sent over the web channel. Any
// script in the page can write raw text there, so the text is bounded in size and in depth
// before it becomes a value that the rest of the program copies, walks or writes.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

// Far above any call the front end makes (a session description is a few kilobytes).
inline constexpr std::size_t max_argument_text_bytes = 1024 * 1024;

// The parsed argument text, or the framework's text for a call refused as it stands:
// - larger than `max_argument_text_bytes`: "invalid args for command `NAME`: ...";
// - arrays and objects nested more than `max_argument_nesting` levels (counting the argument
//   object): "invalid args `KEY` for command `NAME`: ..." naming the top-level key under which
//   the nesting grew too deep (the form without a key when the text is no object);
// - not JSON: "invalid args for command `NAME`: the arguments are not JSON".
expected<nlohmann::json, std::string> read_argument_text(std::string_view command, std::string_view text);

}  // namespace brenvoly
