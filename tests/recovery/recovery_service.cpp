#include "recovery_service.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace brenvoly {
namespace {

constexpr std::string_view api_prefix = "/api/v1/";

}  // namespace

ScriptedResponse json_answer(unsigned status, std::string body) {
  return {.status = status, .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)};
}

RecoveryService::RecoveryService() : endpoint_(ServiceEndpoint{server_.url("/api/v1"), client_options_trusting(server_)}) {
  server_.answer_with([this](const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(request.target.substr(std::min(api_prefix.size(), request.target.size())));
    return found == routes_.end() ? ScriptedResponse{.status = 599} : found->second;
  });
}

void RecoveryService::on(const std::string& path, ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::vector<std::string> RecoveryService::paths() const {
  std::vector<std::string> paths;
  for (const auto& request : server_.requests()) paths.push_back(request.target.substr(api_prefix.size()));
  return paths;
}

nlohmann::json RecoveryService::body_sent_to(const std::string& path) const {
  const std::string target = std::string(api_prefix) + path;
  std::vector<nlohmann::json> bodies;
  for (const auto& request : server_.requests()) {
    if (request.target == target) bodies.push_back(nlohmann::json::parse(request.body));
  }
  if (bodies.size() != 1) throw std::logic_error("expected one request to " + path);
  return bodies.front();
}

std::vector<nlohmann::json> RecoveryService::log_lines() const {
  std::ifstream in(folders_.state_home() / "com.halvorinex.remote" / "logs" / "recovery-diagnostic.log");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::vector<std::pair<std::string, std::string>> RecoveryService::events_of(const nlohmann::json& line) {
  std::vector<std::pair<std::string, std::string>> events;
  for (const auto& event : line.at("events")) events.emplace_back(event.at("stage"), event.at("reason"));
  return events;
}

}  // namespace brenvoly
