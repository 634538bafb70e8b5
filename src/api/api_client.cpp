#include "api/api_client.h"

#include "api/service_endpoint.h"

namespace brenvoly {

HttpClient build_api_client(HttpClientOptions options) {
  return HttpClient(std::move(options), "Brenvoly HTTP client configuration is valid");
}

std::string account_api_url(std::string_view path) {
  std::string url = service_endpoint().api_base_url;
  url += '/';
  url += path;
  return url;
}

}  // namespace brenvoly
