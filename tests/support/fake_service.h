#pragma once
// The service for the account tests: a fake HTTPS server whose answers are chosen by
// "<METHOD> <path under /api/v1/>", with the whole process pointed at it.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_https_server.h"
#include "support/proxy_environment.h"
#include "support/scoped_service_endpoint.h"

namespace brenvoly {

class FakeService {
 public:
  FakeService();

  // Every later request to the route gets this answer; unrouted requests get 404.
  void route(const std::string& route, ScriptedResponse response);
  // Unrouted requests get this answer instead of 404.
  void answer_all(ScriptedResponse response);

  // The requests received, as "<METHOD> <path under /api/v1/>".
  std::vector<std::string> routes() const;
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // The requests to one route, in order.
  std::vector<RecordedRequest> requests_to(const std::string& route) const;

 private:
  ScopedProxyEnvironment proxies_;
  FakeHttpsServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedResponse> routes_;
  std::optional<ScriptedResponse> fallback_;
  ScopedServiceEndpoint endpoint_;
};

std::string route_of(const RecordedRequest& request);

// A service record's JSON as the service sends it.
std::string token_json(const std::string& access, const std::string& refresh);
std::string device_json(const std::string& id, const std::string& presence = "online");
std::string registration_json(const std::string& id, const std::string& secret);

}  // namespace brenvoly
