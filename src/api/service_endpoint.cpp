#include "api/service_endpoint.h"

#include <cstdio>
#include <mutex>
#include <string_view>

#include "api/service_origin.h"
#include "api/trust_anchors.h"
#include "lib/build_config.h"
#include "platform/environment.h"

namespace brenvoly {
namespace {

constexpr const char* origin_variable = "BRENVOLY_SERVICE_ORIGIN";
// The API's path under the origin, as the build places it.
static_assert(build::api_base_url.starts_with(build::service_origin));
constexpr std::string_view api_path = build::api_base_url.substr(build::service_origin.size());

std::mutex override_mutex;
std::optional<ServiceEndpoint> endpoint_override;

// The API layer keeps no log of its own: like the connection traces, warnings go to stderr.
void warn(const std::string& line) {
  std::fprintf(stderr, "warning: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string api_base_url_from_environment() {
  const std::optional<std::string> text = environment_variable(origin_variable);
  if (!text) return std::string(build::api_base_url);
  const auto origin = parse_service_origin(*text);
  if (!origin) {
    warn(std::string(origin_variable) + " \"" + *text + "\" is not used: " + origin.error() +
         "; the service stays at " + std::string(build::service_origin));
    return std::string(build::api_base_url);
  }
  return *origin + std::string(api_path);
}

std::string extra_anchor_from_environment() {
  const std::optional<std::string> path = environment_variable(service_ca_file_variable);
  if (!path) return {};
  std::string pem = read_trust_anchor_file(*path);
  if (pem.empty()) {
    warn(std::string(service_ca_file_variable) + " \"" + *path + "\" cannot be read or is empty: no anchor is added");
  }
  return pem;
}

}  // namespace

ServiceEndpoint configured_service_endpoint() {
  if constexpr (build::environment_endpoint) {
    return {api_base_url_from_environment(), {.extra_trust_pem = extra_anchor_from_environment()}};
  } else {
    return {std::string(build::api_base_url), {}};
  }
}

ServiceEndpoint service_endpoint() {
  {
    std::lock_guard lock(override_mutex);
    if (endpoint_override) return *endpoint_override;
  }
  static const ServiceEndpoint configured = configured_service_endpoint();
  return configured;
}

void override_service_endpoint(std::optional<ServiceEndpoint> endpoint) {
  std::lock_guard lock(override_mutex);
  endpoint_override = std::move(endpoint);
}

}  // namespace brenvoly
