#include "auth/email_normalization.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace brenvoly {
namespace {

icu::UnicodeString trimmed(std::string_view text) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  int32_t start = 0;
  int32_t end = unicode.length();
  while (start < end && u_isUWhiteSpace(unicode.char32At(start))) start = unicode.moveIndex32(start, 1);
  while (end > start && u_isUWhiteSpace(unicode.char32At(unicode.moveIndex32(end, -1)))) {
    end = unicode.moveIndex32(end, -1);
  }
  return icu::UnicodeString(unicode, start, end - start);
}

std::string to_utf8(const icu::UnicodeString& unicode) {
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace

std::string trim_unicode_white_space(std::string_view text) { return to_utf8(trimmed(text)); }

std::string normalize_email(std::string_view email) {
  icu::UnicodeString unicode = trimmed(email);
  unicode.toLower(icu::Locale::getRoot());
  return to_utf8(unicode);
}

}  // namespace brenvoly
