#pragma once
// The one shape of a remote-API call (bearer token, optional JSON body, reply record or error),
// the request bodies several commands share, and the two calls they share. Every function that
// sends blocks until the answer has been read: run it on the blocking pool.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/app_error.h"
#include "api/http_client.h"
#include "api/transport_error.h"
#include "auth/device_proof.h"
#include "json/decode_text.h"
#include "lib/expected.h"
#include "remote_api/access_code_records.h"
#include "remote_api/device_records.h"

namespace brenvoly {

// Bodies built as key-value maps: their keys are written in ascending byte order.

// {"public_device_id", "registration_secret"}, both unchanged.
nlohmann::json device_proof_body(const DeviceProof& proof);

// "public_device_id" only when the identifier is not blank (empty or only Unicode white space);
// it is written untrimmed.
nlohmann::json recovery_revoke_body(std::string_view recovery_nonce, std::optional<std::string_view> device_id);

struct DeviceRecoveryRequest {
  std::optional<std::string> old_public_device_id;  // left out of the body when blank
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;  // null when absent
  std::optional<std::string> app_version;       // null when absent
  std::string device_fingerprint;
  std::string recovery_nonce;
};

nlohmann::json device_recovery_body(const DeviceRecoveryRequest& request);

// Sends the request and gives the body of a 2xx answer. A transport failure maps by the HTTP
// client's failure, a 2xx body that cannot be read is invalid_response, and any other status is
// map_remote_api_error of the status and the body text.
expected<std::string, AppError> send_remote_exchange(HttpClient& client, HttpMethod method, std::string_view path,
                                                     std::string_view access_token,
                                                     const nlohmann::json* body = nullptr);

// send_remote_exchange, then the 2xx body decoded as the record ("error decoding response body"
// when it does not decode).
template <json::described_record Record>
expected<Record, AppError> send_remote_request(HttpClient& client, HttpMethod method, std::string_view path,
                                               std::string_view access_token, const nlohmann::json* body = nullptr) {
  auto text = send_remote_exchange(client, method, path, access_token, body);
  if (!text) return unexpected(std::move(text).error());
  auto record = json::decode_record<Record>(*text);
  if (!record) return unexpected(map_http_client_error({HttpFailure::body, {}, std::move(record).error()}));
  return std::move(*record);
}

// POST passcodes/status with the device-proof body.
expected<PasscodeStatusOut, AppError> fetch_passcode_status(HttpClient& client, std::string_view access_token,
                                                            const DeviceProof& proof);

// POST devices/<device id>/heartbeat with the device-proof body.
expected<DeviceOut, AppError> send_device_heartbeat(HttpClient& client, std::string_view access_token,
                                                    const DeviceProof& proof);

}  // namespace brenvoly
