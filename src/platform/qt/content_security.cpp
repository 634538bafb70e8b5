#include "platform/qt/content_security.h"

#include <algorithm>
#include <cctype>

namespace brenvoly {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Offset just past a leading doctype, or 0 when the page has none.
std::size_t after_doctype(std::string_view html) {
  const auto start = html.find_first_not_of(" \t\r\n\f");
  if (start == std::string_view::npos || !starts_with_ignoring_case(html.substr(start), "<!doctype")) return 0;
  const auto close = html.find('>', start);
  return close == std::string_view::npos ? 0 : close + 1;
}

}  // namespace

const std::string_view content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "media-src 'self' blob: mediastream:; connect-src 'self'; font-src 'self'; object-src 'none'; "
    "frame-src 'none'; worker-src 'self'; base-uri 'none'; form-action 'none'";

std::string with_content_security_policy(std::string_view html) {
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(content_security_policy) + "\">";
  std::string page(html);
  page.insert(after_doctype(html), meta);
  return page;
}

}  // namespace brenvoly
