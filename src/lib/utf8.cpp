#include "lib/utf8.h"

#include <boost/locale/utf.hpp>
#include <iterator>

namespace brenvoly {
namespace {

using utf8_traits = boost::locale::utf::utf_traits<char>;

bool is_decoded(boost::locale::utf::code_point value) {
  return value != boost::locale::utf::illegal && value != boost::locale::utf::incomplete;
}

}  // namespace

char32_t pop_code_point(std::string_view& text) {
  auto position = text.begin();
  const auto value = utf8_traits::decode(position, text.end());
  if (!is_decoded(value)) {
    text.remove_prefix(1);
    return replacement_character;
  }
  text.remove_prefix(static_cast<std::size_t>(position - text.begin()));
  return static_cast<char32_t>(value);
}

void append_utf8(std::string& out, char32_t code_point) { utf8_traits::encode(code_point, std::back_inserter(out)); }

bool is_valid_utf8(std::string_view text) {
  auto position = text.begin();
  while (position != text.end()) {
    if (!is_decoded(utf8_traits::decode(position, text.end()))) return false;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) append_utf8(out, pop_code_point(text));
  return out;
}

}  // namespace brenvoly
