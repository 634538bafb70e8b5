#pragma once
// The application against the fake service: commands go through dispatch_command, the
// credentials into an in-memory store, and this computer is named "Desk".

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "api/app_error.h"
#include "auth/auth_state.h"
#include "platform/memory/recording_app.h"
#include "support/awaited_command.h"
#include "support/fake_service.h"
#include "support/patience.h"
#include "support/scoped_env.h"

namespace brenvoly {

class AccountFixture : public ::testing::Test {
 public:
  AccountFixture() { env.set("COMPUTERNAME", "Desk"); }

  Answer call(std::string name, nlohmann::json arguments = nlohmann::json::object()) {
    return awaited_answer(app, std::move(name), std::move(arguments));
  }

  Answer login(std::string email = "ada@example.test", std::string password = "pw") {
    return call("auth_login", {{"email", email}, {"password", password}});
  }

  // A service that signs in with tokens acc-1/ref-1 and registers devices as pub-1/secret-1.
  void serve_sign_in() {
    service.route("POST auth/login", {.body = token_json("acc-1", "ref-1")});
    service.route("POST remote/devices/register", {.body = registration_json("pub-1", "secret-1")});
  }

  // A saved, complete device identity that the service verifies.
  void save_verified_device() {
    store.put("device-id", "dev-9");
    store.put("registration-secret", "secret-9");
    store.put("device-fingerprint", "fp-9");
    service.route("POST remote/devices/current", {.body = device_json("dev-9")});
    service.route("POST remote/devices/dev-9/heartbeat", {.body = device_json("dev-9", "in_session")});
    service.route("POST remote/passcodes/status", {.status = 500});
  }

  // Waits until the service has received a request to the route (it may still be answering).
  void wait_for_request(const std::string& route) {
    const bool arrived = eventually([&] { return !service.requests_to(route).empty(); });
    if (!arrived) throw std::runtime_error("no request to " + route);
  }

  bool wrote_anything() const {
    for (const auto& call : store.calls()) {
      if (call.operation != MemoryCredentialStore::Operation::read) return true;
    }
    return false;
  }

  ScopedUserFolders folders;
  ScopedEnv env;
  FakeService service;
  RecordingApp app;
  MemoryCredentialStore& store = app.memory_credentials();
  AuthState& auth = app.states().auth;
};

inline const std::string signed_out_json = R"({"authenticated":false,"email":null,"device":null})";

inline std::string error_json(const AppError& error) { return serialize_app_error(error); }

}  // namespace brenvoly
