#include "api/error_body.h"

#include "lib/utf8.h"

namespace brenvoly {

std::string error_body_text(const HttpResponse& response) {
  return response.body ? replace_invalid_utf8(*response.body) : std::string();
}

}  // namespace brenvoly
