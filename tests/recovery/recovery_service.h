#pragma once
// A recovery test's world: the fake service answering by path, the process pointed at it, the
// user folders (and so the recovery log) in a temporary place, and the log read back.

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/app_error.h"
#include "support/fake_https_server.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"
#include "support/scoped_service_endpoint.h"

namespace brenvoly {

// A nonce answer that stays valid for the test's length.
inline constexpr const char* valid_nonce_body =
    R"({"recovery_nonce":"nonce-7f3a","expires_at":"2999-01-01T00:00:00Z"})";

// Failures show as their JSON form.
inline void PrintTo(const AppError& error, std::ostream* out) { *out << serialize_app_error(error); }

ScriptedResponse json_answer(unsigned status, std::string body);

class RecoveryService {
 public:
  RecoveryService();

  // Answers requests whose target ends with "/remote/<path>" or "/<path>" (account paths);
  // anything unscripted gets 599 so a stray call shows in the test.
  void on(const std::string& path, ScriptedResponse response);

  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // The paths requested, relative to the API base ("remote/recovery/nonce", "auth/refresh").
  std::vector<std::string> paths() const;
  // The JSON body of the only request to that path.
  nlohmann::json body_sent_to(const std::string& path) const;

  std::vector<nlohmann::json> log_lines() const;
  // The (stage, reason) of each event of a log line, in order.
  static std::vector<std::pair<std::string, std::string>> events_of(const nlohmann::json& line);

 private:
  ScopedProxyEnvironment proxies_;
  ScopedUserFolders folders_;
  FakeHttpsServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedResponse> routes_;
  ScopedServiceEndpoint endpoint_;
};

}  // namespace brenvoly
