#include "recovery/recovery_nonce.h"

#include <chrono>

#include "recovery/diagnosed_request.h"
#include "recovery/recovery_checks.h"

namespace brenvoly {

expected<RecoveryNonceOut, AppError> obtain_recovery_nonce(HttpClient& client, std::string_view access_token,
                                                           RecoveryDiagnostic& diagnostic) {
  const DiagnosedRequest request{.path = "recovery/nonce",
                                 .request_stage = "nonce_request",
                                 .response_stage = "nonce_response",
                                 .deserialize_stage = "nonce_deserialize",
                                 .expected_fields = {"recovery_nonce", "expires_at"},
                                 .body = nullptr};
  auto nonce = send_diagnosed_request<RecoveryNonceOut>(client, access_token, diagnostic, request);
  if (!nonce) return nonce;
  if (auto valid = validate_recovery_nonce(*nonce, diagnostic, std::chrono::system_clock::now()); !valid) {
    return unexpected(std::move(valid).error());
  }
  return nonce;
}

}  // namespace brenvoly
