#pragma once
// The one shape of a remote-API call (bearer token, optional JSON body, reply record or error),
// the request bodies several commands share, and the two calls they share. Every function that
// sends blocks until the answer has been read: run it on the blocking pool.

#include <concepts>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Sends the request: a transport failure maps by the HTTP client's failure and a status outside
// 2xx is map_remote_api_error of the status and the body text. A 2xx answer is given with its
// body as the client read it, unchecked.
expected<HttpResponse, AppError> send_remote_call(HttpClient& client, HttpMethod method, std::string_view path,
                                                  std::string_view access_token, const nlohmann::json* body = nullptr);

// send_remote_call, then the body of the 2xx answer; a body that could not be read is the
// client's failure.
expected<std::string, AppError> send_remote_exchange(HttpClient& client, HttpMethod method, std::string_view path,
                                                     std::string_view access_token,
                                                     const nlohmann::json* body = nullptr);

// What a 2xx answer decodes into: one record, or a JSON array of records.
template <class T>
concept remote_answer = json::described_record<T> || (requires { typename T::value_type; } &&
                                                       std::same_as<T, std::vector<typename T::value_type>> &&
                                                       json::described_record<typename T::value_type>);

template <remote_answer Answer>
expected<Answer, std::string> decode_remote_answer(std::string_view text) {
  if constexpr (json::described_record<Answer>) {
    return json::decode_record<Answer>(text);
  } else {
    return json::decode_list<typename Answer::value_type>(text);
  }
}

// send_remote_exchange, then the 2xx body decoded as the answer ("error decoding response body"
// when it does not decode).
template <remote_answer Answer>
expected<Answer, AppError> send_remote_request(HttpClient& client, HttpMethod method, std::string_view path,
                                               std::string_view access_token, const nlohmann::json* body = nullptr) {
  auto text = send_remote_exchange(client, method, path, access_token, body);
  if (!text) return unexpected(std::move(text).error());
  auto answer = decode_remote_answer<Answer>(*text);
  if (!answer) return unexpected(map_http_client_error({HttpFailure::body, {}, std::move(answer).error()}));
  return std::move(*answer);
}

// POST passcodes/status with the device-proof body.
expected<PasscodeStatusOut, AppError> fetch_passcode_status(HttpClient& client, std::string_view access_token,
                                                            const DeviceProof& proof);

// POST devices/<device id>/heartbeat with the device-proof body.
expected<DeviceOut, AppError> send_device_heartbeat(HttpClient& client, std::string_view access_token,
                                                    const DeviceProof& proof);

}  // namespace brenvoly
