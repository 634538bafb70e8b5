#include "api/transport_error.h"

namespace brenvoly {
namespace {

std::string with_url(std::string_view description, const std::string& url) {
  return std::string(description) + " for url (" + url + ")";
}

}  // namespace

AppError map_http_client_error(HttpClientError error) {
  switch (error.failure) {
    case HttpFailure::builder:
      return AppError::network("builder error");
    case HttpFailure::send:
      // "network" lets the screens that read only the text tell an unreachable service.
      return AppError::network(with_url("network error sending request", error.url));
    case HttpFailure::redirect:
      return AppError::network(with_url("error following redirect", error.url));
    case HttpFailure::body:
      break;
  }
  return AppError::invalid_response("error decoding response body");
}

}  // namespace brenvoly
