#pragma once
// Where the service lives and how its clients connect: the build's API base URL and the
// clients' default options. Development and test builds may take the origin and one more trust
// anchor from the environment, so that an instance in another network namespace reaches its
// service there; tests may point the whole process at their own server instead.

#include <optional>
#include <string>

#include "api/http_client.h"

namespace brenvoly {

struct ServiceEndpoint {
  std::string api_base_url;  // without a trailing slash
  HttpClientOptions client_options;
};

// The test override when one is set; else the configured endpoint as read at the first call.
ServiceEndpoint service_endpoint();

// The build's endpoint; in development and test builds (build::environment_endpoint) with
// BRENVOLY_SERVICE_ORIGIN ("https://host[:port]") as its origin and the PEM file named by
// BRENVOLY_SERVICE_CA_FILE as one more trust anchor, both read now. An origin that is no such
// origin leaves the build's in place, and a file that cannot be read adds no anchor: either
// gets a warning on standard error.
ServiceEndpoint configured_service_endpoint();

// For tests only: replaces the endpoint for the whole process; none puts the configured one back.
void override_service_endpoint(std::optional<ServiceEndpoint> endpoint);

}  // namespace brenvoly
