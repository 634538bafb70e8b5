#include "api/service_endpoint.h"

#include <mutex>

#include "lib/build_config.h"

namespace brenvoly {
namespace {

std::mutex override_mutex;
std::optional<ServiceEndpoint> endpoint_override;

}  // namespace

ServiceEndpoint service_endpoint() {
  std::lock_guard lock(override_mutex);
  if (endpoint_override) return *endpoint_override;
  return {std::string(build::api_base_url), {}};
}

void override_service_endpoint(std::optional<ServiceEndpoint> endpoint) {
  std::lock_guard lock(override_mutex);
  endpoint_override = std::move(endpoint);
}

}  // namespace brenvoly
