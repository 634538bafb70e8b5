#include "api/api_client.h"

#include "lib/build_config.h"

namespace brenvoly {

HttpClient build_api_client(HttpClientOptions options) {
  return HttpClient(std::move(options), "Brenvoly HTTP client configuration is valid");
}

std::string account_api_url(std::string_view path) {
  std::string url(build::api_base_url);
  url += '/';
  url += path;
  return url;
}

}  // namespace brenvoly
