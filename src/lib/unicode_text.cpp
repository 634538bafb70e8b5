#include "lib/unicode_text.h"

#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace brenvoly {

std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t begin = length;
  std::int32_t end = 0;
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    // An ill-formed sequence gives a negative value, which is not white space.
    if (c < 0 || !u_isUWhiteSpace(c)) {
      if (begin == length) begin = start;
      end = offset;
    }
  }
  return begin < end ? text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin))
                     : std::string_view();
}

bool is_blank_text(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace brenvoly
