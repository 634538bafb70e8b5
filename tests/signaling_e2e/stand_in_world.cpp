#include "stand_in_world.h"

#include <stdexcept>

#include "api/http_client.h"
#include "api/service_endpoint.h"
#include "auth/auth_state.h"
#include "auth/credential_keys.h"
#include "lib/managed_states.h"
#include "platform/credential_store.h"
#include "remote_api/remote_client.h"
#include "signaling/signaling_endpoint.h"
#include "support/awaited_command.h"

namespace brenvoly {

using Json = nlohmann::json;

StandInWorld::StandInWorld(const std::filesystem::path& entry) : service_(entry), endpoint_(service_.endpoint()) {
  override_signaling_endpoint(std::nullopt);  // derived from the API base URL: the stand-in's socket
}

void StandInWorld::sign_up_and_in(AppHandle& app, const std::string& email) {
  const std::string password = "Str0ng-Passw0rd!";
  call_resolved(app, "auth_signup", {{"firstName", "Ada"}, {"lastName", "Tester"}, {"email", email}, {"password", password}});
  const Json snapshot = call_resolved(app, "auth_login", {{"email", email}, {"password", password}});
  if (snapshot.value("authenticated", false) != true) throw std::runtime_error("sign-in failed: " + snapshot.dump());
}

Json StandInWorld::remote_post(AppHandle& app, const std::string& path, Json extra) {
  const auto token = access_token(app.states().auth);
  if (!token) throw std::runtime_error("not signed in");
  CredentialStore& store = app.credential_store();
  const auto id = store.read(credential_keys::device_id);
  const auto secret = store.read(credential_keys::registration_secret);
  if (!id || !*id || !secret || !*secret) throw std::runtime_error("no device proof");
  extra["public_device_id"] = **id;
  extra["registration_secret"] = **secret;
  HttpClient client = build_remote_client(service_endpoint().client_options);
  HttpRequest request{HttpMethod::post, remote_api_url(path), std::string(token->view()), {}, std::nullopt};
  request.body = HttpBody{"application/json", extra.dump()};
  auto response = client.send(request);
  if (!response || !response->body) throw std::runtime_error("POST " + path + " failed");
  if (!is_success_status(response->status)) {
    throw std::runtime_error("POST " + path + ": " + std::to_string(response->status) + " " + *response->body);
  }
  return Json::parse(*response->body);
}

std::string StandInWorld::approved_session(AppHandle& host, AppHandle& controller,
                                           const std::vector<std::string>& granted) {
  const std::string host_id = *host.credential_store().read(credential_keys::device_id).value();
  const std::string passcode = remote_post(host, "passcodes", Json::object()).at("passcode");
  const std::string nonce =
      remote_post(controller, "passcodes/validate", {{"passcode", passcode}, {"target_public_device_id", host_id}})
          .at("authorization_nonce");
  const Json request = remote_post(controller, "requests",
                                   {{"authorization_nonce", nonce},
                                    {"requested_mode", "desktop"},
                                    {"requested_permissions", {"screen_view", "remote_input"}},
                                    {"target_public_device_id", host_id}});
  const Json approval = remote_post(host, "requests/" + request.at("request_id").get<std::string>() + "/approve",
                                    {{"assessment_mode", nullptr},
                                     {"granted_permissions", granted},
                                     {"institution_policy_reference", nullptr},
                                     {"student_consent", false}});
  return approval.at("session_id");
}

void StandInWorld::end_session(AppHandle& app, const std::string& session_id, const std::string& reason) {
  remote_post(app, "sessions/" + session_id + "/disconnect", {{"end_reason", reason}});
}

}  // namespace brenvoly
