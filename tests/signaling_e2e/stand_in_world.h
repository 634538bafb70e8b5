#pragma once
// Two back ends (host and controller) signed in at the service stand-in with an approved
// session between them, set up over the stand-in's HTTP API where the remote-access commands
// are not needed for the test. Shared by the relay test and the relay benchmark.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account_e2e/devservice_process.h"
#include "lib/app_handle.h"
#include "support/scoped_service_endpoint.h"

namespace brenvoly {

class StandInWorld {
 public:
  // Starts the stand-in and points the service clients and the signalling socket at it.
  explicit StandInWorld(const std::filesystem::path& entry);
  StandInWorld(const StandInWorld&) = delete;
  StandInWorld& operator=(const StandInWorld&) = delete;

  // auth_signup then auth_login through the commands; throws when either fails.
  void sign_up_and_in(AppHandle& app, const std::string& email);

  // The host's access code, the controller's request, the host's approval: the session id.
  std::string approved_session(AppHandle& host, AppHandle& controller, const std::vector<std::string>& granted);

  // POST sessions/<id>/disconnect for that side.
  void end_session(AppHandle& app, const std::string& session_id, const std::string& reason);

  DevserviceProcess& service() { return service_; }

 private:
  nlohmann::json remote_post(AppHandle& app, const std::string& path, nlohmann::json extra);

  DevserviceProcess service_;
  ScopedServiceEndpoint endpoint_;
};

}  // namespace brenvoly
