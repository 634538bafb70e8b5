#include "stand_in_world.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <stdexcept>

#include "api/http_client.h"
#include "api/service_endpoint.h"
#include "auth/auth_state.h"
#include "auth/credential_keys.h"
#include "commands/answer_recorder.h"
#include "lib/managed_states.h"
#include "platform/credential_store.h"
#include "remote_api/remote_client.h"
#include "signaling/signaling_endpoint.h"

namespace brenvoly {

using Json = nlohmann::json;

Json call_resolved(AppHandle& app, std::string name, Json arguments) {
  AnswerRecorder recorder;
  const std::string command = name;
  if (!dispatch_command(app, recorder.call(std::move(name), std::move(arguments)))) {
    throw std::runtime_error("unknown command " + command);
  }
  const auto answer = recorder.wait_for_answer(std::chrono::seconds(60));
  if (!answer) throw std::runtime_error(command + " was not answered");
  if (answer->outcome != CommandReply::Outcome::resolved) throw std::runtime_error(command + ": " + answer->json);
  return Json::parse(answer->json);
}

StandInWorld::StandInWorld(const std::filesystem::path& entry) : service_(entry) {
  HttpClientOptions options;
  options.extra_trust_pem = service_.authority_pem();
  override_service_endpoint(ServiceEndpoint{service_.api_base_url(), options});
  override_signaling_endpoint(std::nullopt);  // derived from the API base URL: the stand-in's socket
}

StandInWorld::~StandInWorld() { override_service_endpoint(std::nullopt); }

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

namespace {

std::string plain_http(unsigned port, const std::string& request) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  boost::asio::write(socket, boost::asio::buffer(request));
  std::string answer;
  boost::system::error_code ended;
  boost::asio::read(socket, boost::asio::dynamic_buffer(answer), ended);
  return answer;
}

}  // namespace

int StandInWorld::admin(const std::string& method, const std::string& path, const Json& body) {
  const std::string text = body.dump();
  const std::string answer =
      plain_http(service_.admin_port(), method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                                            "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);
  if (answer.size() < 12) throw std::runtime_error("the admin port did not answer");
  return std::stoi(answer.substr(9, 3));
}

Json StandInWorld::request_log() {
  const std::string answer = plain_http(service_.admin_port(), "GET /requests HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  const auto body = answer.find("\r\n\r\n");
  if (body == std::string::npos) throw std::runtime_error("the admin port did not answer");
  return Json::parse(answer.substr(body + 4));
}

}  // namespace brenvoly
