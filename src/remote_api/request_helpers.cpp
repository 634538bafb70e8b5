#include "remote_api/request_helpers.h"

#include <nlohmann/json.hpp>

#include "api/error_body.h"
#include "lib/unicode_text.h"
#include "remote_api/remote_api_error.h"
#include "remote_api/remote_client.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json device_proof_body(const DeviceProof& proof) {
  return Json{{"public_device_id", proof.device_id}, {"registration_secret", proof.registration_secret}};
}

Json recovery_revoke_body(std::string_view recovery_nonce, std::optional<std::string_view> device_id) {
  Json body{{"recovery_nonce", recovery_nonce}};
  if (device_id && !is_blank_text(*device_id)) body["public_device_id"] = *device_id;
  return body;
}

Json device_recovery_body(const DeviceRecoveryRequest& request) {
  Json body{
      {"app_version", optional_text(request.app_version)},
      {"device_fingerprint", request.device_fingerprint},
      {"device_name", request.device_name},
      {"platform", request.platform},
      {"platform_version", optional_text(request.platform_version)},
      {"recovery_nonce", request.recovery_nonce},
  };
  if (request.old_public_device_id && !is_blank_text(*request.old_public_device_id)) {
    body["old_public_device_id"] = *request.old_public_device_id;
  }
  return body;
}

expected<HttpResponse, AppError> send_remote_call(HttpClient& client, HttpMethod method, std::string_view path,
                                                  std::string_view access_token, const Json* body) {
  HttpRequest request{method, remote_api_url(path), std::string(access_token), {}, std::nullopt};
  if (body != nullptr) request.body = HttpBody{"application/json", body->dump(-1, ' ', false, Json::error_handler_t::replace)};
  auto response = client.send(request);
  if (!response) return unexpected(map_http_client_error(std::move(response).error()));
  if (!is_success_status(response->status)) {
    return unexpected(map_remote_api_error(response->status, error_body_text(*response)));
  }
  return std::move(*response);
}

expected<std::string, AppError> send_remote_exchange(HttpClient& client, HttpMethod method, std::string_view path,
                                                     std::string_view access_token, const Json* body) {
  auto response = send_remote_call(client, method, path, access_token, body);
  if (!response) return unexpected(std::move(response).error());
  if (!response->body) return unexpected(map_http_client_error(std::move(response->body).error()));
  return std::move(*response->body);
}

expected<PasscodeStatusOut, AppError> fetch_passcode_status(HttpClient& client, std::string_view access_token,
                                                            const DeviceProof& proof) {
  const Json body = device_proof_body(proof);
  return send_remote_request<PasscodeStatusOut>(client, HttpMethod::post, "passcodes/status", access_token, &body);
}

expected<DeviceOut, AppError> send_device_heartbeat(HttpClient& client, std::string_view access_token,
                                                    const DeviceProof& proof) {
  auto segment = encode_path_segment(proof.device_id);
  if (!segment) return unexpected(std::move(segment).error());
  const Json body = device_proof_body(proof);
  return send_remote_request<DeviceOut>(client, HttpMethod::post, "devices/" + *segment + "/heartbeat", access_token,
                                        &body);
}

}  // namespace brenvoly
