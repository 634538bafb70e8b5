#pragma once
// The service calls of device recovery and of its session clean-up: one POST of the remote API
// whose every step (sent, answered, decoded) is recorded in the attempt's diagnostic, so that a
// failed attempt's log line and its error name the step and the reason. Blocks until the answer
// has been read: run it on the blocking pool.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "api/app_error.h"
#include "api/http_client.h"
#include "lib/expected.h"

namespace brenvoly {

class RecoveryDiagnostic;

struct DiagnosedRequest {
  std::string path;  // under the remote API, e.g. "recovery/nonce"
  std::string_view request_stage;
  std::string_view response_stage;
  std::string_view deserialize_stage;
  std::vector<std::string> expected_fields;  // summarised in the response record
  const nlohmann::json* body = nullptr;      // sent as the JSON body when set
};

// The decoded record, or a failure that is already recorded, written and annotated. Defined for
// RecoveryNonceOut, DeviceRecoveryOut and RecoveryCleanupOut.
template <class Record>
expected<Record, AppError> decode_with_diagnostics(nlohmann::json body, RecoveryDiagnostic& diagnostic,
                                                   std::string_view deserialize_stage);

// One POST to the request's path with the access token as bearer; the decoded record of a 2xx
// answer, or the failure. Every failure but device_recovery_unavailable is recorded, written
// and annotated; that one is only recorded, as the caller decides what follows it. Defined for
// the same three records.
template <class Record>
expected<Record, AppError> send_diagnosed_request(HttpClient& client, std::string_view access_token,
                                                  RecoveryDiagnostic& diagnostic, const DiagnosedRequest& request);

}  // namespace brenvoly
