#include "recovery/recovery_cleanup.h"

#include <nlohmann/json.hpp>

#include "api/service_endpoint.h"
#include "recovery/diagnosed_request.h"
#include "recovery/recovery_nonce.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "remote_api/remote_client.h"
#include "remote_api/request_helpers.h"

namespace brenvoly {

expected<RecoveryCleanupOut, AppError> revoke_recovery_sessions(std::string_view access_token,
                                                                std::optional<std::string_view> public_device_id) {
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
  HttpClient client = build_remote_client(service_endpoint().client_options);

  auto nonce = obtain_recovery_nonce(client, access_token, diagnostic);
  if (!nonce) return unexpected(std::move(nonce).error());

  const nlohmann::json body = recovery_revoke_body(nonce->recovery_nonce, public_device_id);
  const DiagnosedRequest request{
      .path = "recovery/revoke-sessions",
      .request_stage = "recovery_request",
      .response_stage = "recovery_response",
      .deserialize_stage = "recovery_deserialize",
      .expected_fields = {"ended_session_ids", "cancelled_request_ids", "invalidated_signaling_ticket_count",
                          "revoked_access_code_count", "idempotent_replay"},
      .body = &body};
  auto cleanup = send_diagnosed_request<RecoveryCleanupOut>(client, access_token, diagnostic, request);
  if (!cleanup) return cleanup;
  finish_recovery_success(diagnostic);
  return cleanup;
}

}  // namespace brenvoly
