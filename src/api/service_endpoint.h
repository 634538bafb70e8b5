#pragma once
// Where the service lives and how its clients connect: the build's API base URL and the
// clients' default options. Tests point the whole process at their own server instead.

#include <optional>
#include <string>

#include "api/http_client.h"

namespace brenvoly {

struct ServiceEndpoint {
  std::string api_base_url;  // without a trailing slash
  HttpClientOptions client_options;
};

ServiceEndpoint service_endpoint();

// For tests only: replaces the endpoint for the whole process; none puts the build's back.
void override_service_endpoint(std::optional<ServiceEndpoint> endpoint);

}  // namespace brenvoly
