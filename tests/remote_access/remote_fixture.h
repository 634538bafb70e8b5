#pragma once
// The remote-access commands against the fake service: a signed-in session with the access
// token "acc-1" and this device's proof 123456789 / "secret-1" in the in-memory store.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/app_error.h"
#include "api/service_endpoint.h"
#include "auth/auth_state.h"
#include "platform/memory/recording_app.h"
#include "remote_api/remote_client.h"
#include "support/awaited_command.h"
#include "support/fake_service.h"
#include "support/patience.h"
#include "support/scoped_env.h"

namespace brenvoly {

// A command as the front end calls it.
struct FrontEndCall {
  std::string name;
  nlohmann::json arguments = nlohmann::json::object();
  friend void PrintTo(const FrontEndCall& c, std::ostream* out) { *out << c.name; }
};

class RemoteFixture : public ::testing::Test {
 public:
  RemoteFixture() {
    store_session(auth, "ada@example.test", {}, SecretText(std::string("acc-1")));
    store.put("device-id", "123456789");
    store.put("registration-secret", "secret-1");
  }

  Answer call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return awaited_answer(app, name, std::move(arguments));
  }
  Answer call(const FrontEndCall& command) { return call(command.name, command.arguments); }

  // For the cases that leave the service silent: they end at this bound, not the product's.
  void end_exchanges_with_a_silent_service() {
    ServiceEndpoint endpoint = service_endpoint();
    endpoint.client_options.exchange_timeout = time_out_under_test;
    override_service_endpoint(endpoint);
  }

  // A key held down by remote input: gone once the live session was torn down.
  void hold_a_key() {
    std::lock_guard lock(app.states().input.mutex);
    app.states().input.pressed_keys.emplace(0x41, std::chrono::steady_clock::now());
  }
  bool key_still_held() {
    std::lock_guard lock(app.states().input.mutex);
    return !app.states().input.pressed_keys.empty();
  }

  ScopedUserFolders folders;
  FakeService service;
  RecordingApp app;
  MemoryCredentialStore& store = app.memory_credentials();
  AuthState& auth = app.states().auth;
};

inline std::string error_json(const AppError& error) { return serialize_app_error(error); }

// A text as a test name: every character but letters and digits becomes "_".
inline std::string test_name_of(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// ---- service records as the service writes them (keys out of order, one the app does not
// know) and as the reply writes them again ----

inline const std::string device_answer =
    R"({"updated_at":"2026-01-02T00:00:00Z","public_device_id":"123456789","unknown":1,"device_name":"Desk",)"
    R"("platform":"linux","status":"active","trusted":true,"presence":"online","created_at":"2026-01-01T00:00:00Z"})";
inline const std::string device_reply =
    R"({"public_device_id":"123456789","device_name":"Desk","platform":"linux","platform_version":null,)"
    R"("app_version":null,"status":"active","trusted":true,"presence":"online","last_seen_at":null,)"
    R"("revoked_at":null,"created_at":"2026-01-01T00:00:00Z","updated_at":"2026-01-02T00:00:00Z"})";

inline const std::string request_answer =
    R"({"created_at":"2026-01-01T00:00:00Z","request_id":"r-1","requester":{"display_name":"Ada B"},)"
    R"("requesting_device":{"public_device_id":"111222333","name":"Laptop","platform":"linux"},)"
    R"("requested_mode":"desktop","requested_permissions":["screen_view"],"status":"pending",)"
    R"("expires_at":"2026-01-01T00:02:00Z","extra":[1]})";
inline const std::string request_reply =
    R"({"request_id":"r-1","requester":{"display_name":"Ada B","public_user_id":null},)"
    R"("requesting_device":{"public_device_id":"111222333","name":"Laptop","platform":"linux",)"
    R"("platform_version":null,"app_version":null},"requested_mode":"desktop",)"
    R"("requested_permissions":["screen_view"],"granted_permissions":null,"status":"pending",)"
    R"("session_id":null,"expires_at":"2026-01-01T00:02:00Z","responded_at":null,)"
    R"("created_at":"2026-01-01T00:00:00Z"})";

inline const std::string session_answer =
    R"({"created_at":"2026-01-01T00:00:00Z","session_id":"s-1","mode":"desktop",)"
    R"("granted_permissions":["screen_view"],"status":"ended","assessment_mode":"none",)"
    R"("end_reason":"host_disconnect","ended_at":null})";
inline const std::string session_reply =
    R"({"session_id":"s-1","mode":"desktop","granted_permissions":["screen_view"],"status":"ended",)"
    R"("started_at":null,"last_activity_at":null,"ended_at":null,"end_reason":"host_disconnect",)"
    R"("assessment_mode":"none","student_consent_at":null,"institution_policy_reference":null,)"
    R"("created_at":"2026-01-01T00:00:00Z"})";

inline const std::string proof_body = R"({"public_device_id":"123456789","registration_secret":"secret-1"})";

}  // namespace brenvoly
