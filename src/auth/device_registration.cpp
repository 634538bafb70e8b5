#include "auth/device_registration.h"

#include <nlohmann/json.hpp>

#include "api/read_api_response.h"
#include "api/service_endpoint.h"
#include "auth/device_credentials.h"
#include "auth/secret_redaction.h"
#include "lib/build_config.h"
#include "lib/local_device_info.h"
#include "lib/unicode_text.h"
#include "platform/host_name.h"
#include "remote_api/remote_client.h"
#include "remote_api/request_helpers.h"

namespace brenvoly {
namespace {

enum class EntryClass { set, blank, absent };

EntryClass classify(const std::optional<std::string>& entry) {
  if (!entry) return EntryClass::absent;
  return is_blank_text(*entry) ? EntryClass::blank : EntryClass::set;
}

expected<DeviceInfo, AppError> verify_saved_device(std::string_view access_token, const DeviceProof& proof,
                                                   std::string device_name) {
  HttpClient client = build_remote_client(service_endpoint().client_options);
  const nlohmann::json body = device_proof_body(proof);
  if (!send_remote_request<DeviceOut>(client, HttpMethod::post, "devices/current", access_token, &body)) {
    return unexpected(AppError::device(std::string(unverified_device_message)));
  }
  auto device = send_device_heartbeat(client, access_token, proof);
  if (!device) return unexpected(AppError::device(std::string(unverified_heartbeat_message)));
  // Only asked so that the service sees the device's access-code state; the answer is not needed.
  (void)fetch_passcode_status(client, access_token, proof);
  return registered_device_info(std::move(device->public_device_id), std::move(device->device_name),
                                std::move(device->platform), std::move(device->app_version), device->presence,
                                std::move(device_name));
}

}  // namespace

std::string service_platform_name() {
  const std::string platform = operating_system_platform();
  return platform.substr(0, platform.find(' '));
}

DeviceInfo registered_device_info(std::string public_device_id, std::string device_name, std::string platform,
                                  std::optional<std::string> app_version, std::string_view presence,
                                  std::string hostname) {
  return DeviceInfo{
      .deviceId = std::move(public_device_id),
      .deviceName = std::move(device_name),
      .platform = std::move(platform),
      .hostname = std::move(hostname),
      .appVersion = app_version ? std::move(*app_version) : std::string(build::version),
      .relayRegion = "Not available",
      .relayConnected = presence == "online" || presence == "in_session",
  };
}

expected<DeviceInfo, AppError> ensure_device_registration(CredentialStore& store, std::string_view access_token,
                                                          HttpClient& account_client) {
  std::string device_name = local_device_name();
  auto saved = read_saved_device_entries(store);
  if (!saved) return unexpected(std::move(saved).error().error);
  const EntryClass id = classify(saved->device_id);
  const EntryClass secret = classify(saved->registration_secret);
  const EntryClass fingerprint = classify(saved->device_fingerprint);
  if (id == EntryClass::set && secret == EntryClass::set && fingerprint == EntryClass::set) {
    return verify_saved_device(access_token, {*saved->device_id, *saved->registration_secret},
                               std::move(device_name));
  }
  if (id != EntryClass::set && secret != EntryClass::set && fingerprint != EntryClass::set) {
    return register_device(store, account_client, access_token, std::move(device_name));
  }
  return unexpected(AppError::device(std::string(incomplete_device_identity_message)));
}

expected<DeviceInfo, AppError> register_device(CredentialStore& store, HttpClient& account_client,
                                               std::string_view access_token, std::string device_name) {
  auto fingerprint = ensure_device_fingerprint(store);
  if (!fingerprint) return unexpected(std::move(fingerprint).error());
  const DeviceRegistrationRequest request{
      .device_name = device_name,
      .platform = service_platform_name(),
      .platform_version = std::nullopt,
      .app_version = std::string(build::version),
      .device_fingerprint = *fingerprint,
  };
  auto response = account_client.send({.method = HttpMethod::post,
                                       .url = remote_api_url("devices/register"),
                                       .bearer_token = std::string(access_token),
                                       .headers = {},
                                       .body = HttpBody{"application/json", write_device_registration_request(request)}});
  if (!response) return unexpected(map_http_client_error(std::move(response).error()));
  auto registered = read_api_response<DeviceRegistrationResponse>(std::move(*response));
  if (!registered) return unexpected(without_secrets(std::move(registered).error(), {*fingerprint, access_token}));
  auto stored = store_device_proof(store, registered->public_device_id, registered->registration_secret);
  if (!stored) {
    return unexpected(without_secrets(std::move(stored).error(), {registered->registration_secret, *fingerprint}));
  }
  return registered_device_info(std::move(registered->public_device_id), std::move(registered->device_name),
                                std::move(registered->platform), std::move(registered->app_version),
                                registered->presence, std::move(device_name));
}

}  // namespace brenvoly
