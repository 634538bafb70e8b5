#include "auth/email_normalization.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "lib/unicode_text.h"

namespace brenvoly {

std::string normalize_email(std::string_view email) {
  const std::string_view trimmed = trim_white_space(email);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace brenvoly
