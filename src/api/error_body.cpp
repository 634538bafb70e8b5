#include "api/error_body.h"

#include "lib/utf8.h"

namespace brenvoly {

std::string error_body_text(const HttpResponse& response) {
  if (!response.body) return {};
  std::string_view rest = *response.body;
  std::string text;
  text.reserve(rest.size());
  while (!rest.empty()) append_utf8(text, pop_code_point(rest));
  return text;
}

}  // namespace brenvoly
