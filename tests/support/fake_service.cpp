#include "support/fake_service.h"

#include <nlohmann/json.hpp>

namespace brenvoly {

namespace {
constexpr std::string_view api_prefix = "/api/v1/";
}

FakeService::FakeService() : endpoint_(ServiceEndpoint{server_.url("/api/v1"), client_options_trusting(server_)}) {
  server_.answer_with([this](const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(route_of(request));
    if (found != routes_.end()) return found->second;
    return fallback_.value_or(ScriptedResponse{.status = 404, .body = R"({"detail":"no route"})"});
  });
}

void FakeService::route(const std::string& route, ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  routes_[route] = std::move(response);
}

void FakeService::answer_all(ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(response);
}

std::vector<std::string> FakeService::routes() const {
  std::vector<std::string> out;
  for (const auto& request : server_.requests()) out.push_back(route_of(request));
  return out;
}

std::vector<RecordedRequest> FakeService::requests_to(const std::string& route) const {
  std::vector<RecordedRequest> out;
  for (auto& request : server_.requests()) {
    if (route_of(request) == route) out.push_back(request);
  }
  return out;
}

std::string route_of(const RecordedRequest& request) {
  std::string_view target = request.target;
  if (target.starts_with(api_prefix)) target.remove_prefix(api_prefix.size());
  return request.method + " " + std::string(target);
}

std::string token_json(const std::string& access, const std::string& refresh) {
  return nlohmann::json{{"access_token", access}, {"refresh_token", refresh}, {"token_type", "bearer"}}.dump();
}

std::string device_json(const std::string& id, const std::string& presence) {
  return nlohmann::json{{"public_device_id", id}, {"device_name", "Service Name"}, {"platform", "linux"},
                        {"platform_version", nullptr}, {"app_version", "0.9.0"}, {"status", "active"},
                        {"trusted", true}, {"presence", presence}, {"last_seen_at", nullptr},
                        {"revoked_at", nullptr}, {"created_at", "2026-01-01T00:00:00Z"},
                        {"updated_at", "2026-01-01T00:00:00Z"}}
      .dump();
}

std::string registration_json(const std::string& id, const std::string& secret) {
  return nlohmann::json{{"public_device_id", id}, {"device_name", "Registered Name"}, {"platform", "linux"},
                        {"platform_version", nullptr}, {"app_version", nullptr}, {"presence", "offline"},
                        {"registration_secret", secret}}
      .dump();
}

}  // namespace brenvoly
