#pragma once
// The first step that device recovery and its session clean-up share: a fresh recovery nonce,
// requested and checked under the attempt's diagnostic.

#include <string_view>

#include "api/app_error.h"
#include "api/http_client.h"
#include "lib/expected.h"
#include "remote_api/recovery_records.h"

namespace brenvoly {

class RecoveryDiagnostic;

// A failure is recorded as the request or the check gives it; a device_recovery_unavailable
// answer is recorded but not written.
expected<RecoveryNonceOut, AppError> obtain_recovery_nonce(HttpClient& client, std::string_view access_token,
                                                           RecoveryDiagnostic& diagnostic);

}  // namespace brenvoly
