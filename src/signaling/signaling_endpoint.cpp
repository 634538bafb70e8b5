#include "signaling/signaling_endpoint.h"

#include <mutex>
#include <string_view>

#include "api/service_endpoint.h"

namespace brenvoly {
namespace {

std::mutex override_mutex;
std::optional<SignalingEndpoint> endpoint_override;
std::optional<SignalingLimits> limits_override;

}  // namespace

std::string signaling_url_for_api_base(const std::string& api_base_url) {
  constexpr std::string_view https = "https";
  std::string rest = api_base_url.starts_with(https) ? api_base_url.substr(https.size()) : api_base_url;
  return "wss" + rest + "/remote/signaling";
}

SignalingEndpoint signaling_endpoint() {
  {
    std::lock_guard lock(override_mutex);
    if (endpoint_override) return *endpoint_override;
  }
  const ServiceEndpoint service = service_endpoint();
  return {signaling_url_for_api_base(service.api_base_url), service.client_options.extra_trust_pem};
}

void override_signaling_endpoint(std::optional<SignalingEndpoint> endpoint) {
  std::lock_guard lock(override_mutex);
  endpoint_override = std::move(endpoint);
}

SignalingLimits signaling_limits() {
  std::lock_guard lock(override_mutex);
  return limits_override.value_or(SignalingLimits{});
}

void override_signaling_limits(std::optional<SignalingLimits> limits) {
  std::lock_guard lock(override_mutex);
  limits_override = limits;
}

}  // namespace brenvoly
