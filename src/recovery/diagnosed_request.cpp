#include "recovery/diagnosed_request.h"

#include <nlohmann/json.hpp>

#include "auth/secret_redaction.h"
#include "json/decode_value.h"
#include "lib/ascii_text.h"
#include "lib/utf8.h"
#include "recovery/recovery_failures.h"
#include "recovery_diagnostics/decode_failure.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "recovery_diagnostics/recovery_error.h"
#include "recovery_diagnostics/value_shapes.h"
#include "remote_api/recovery_records.h"
#include "remote_api/remote_api_error.h"
#include "remote_api/remote_client.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

// Records and writes the failure, and gives the error the user sees for it.
AppError fail_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason, Json details,
                    const AppError& error) {
  fail_diagnostic_stage(diagnostic, stage, reason, std::move(details));
  return annotate_recovery_error(error, stage, reason);
}

std::optional<std::string_view> content_type(const HttpResponse& response) {
  for (const auto& header : response.headers) {
    if (ascii_iequals(header.name, "content-type")) return header.value;
  }
  return std::nullopt;
}

// A string the request sent under that key, empty when there is none.
std::string_view sent_text(const Json* body, const char* key) {
  if (body == nullptr || !body->is_object()) return {};
  const auto found = body->find(key);
  return found != body->end() && found->is_string() ? std::string_view(found->get_ref<const std::string&>())
                                                    : std::string_view();
}

AppError http_status_error(std::uint16_t status, std::string_view body) {
  if (status == 404) return AppError::device(std::string(previous_device_unavailable_text));
  if (status == 401) return AppError::device(std::string(recovery_authorization_expired_text));
  return map_remote_api_error(status, replace_invalid_utf8(body));
}

// Every step of the call up to the parsed body of a 2xx answer.
expected<Json, AppError> send_diagnosed_exchange(HttpClient& client, std::string_view access_token,
                                                 RecoveryDiagnostic& diagnostic, const DiagnosedRequest& request) {
  HttpRequest http;
  http.method = HttpMethod::post;
  http.url = remote_api_url(request.path);
  http.bearer_token = std::string(access_token);
  if (request.body != nullptr) {
    http.body = HttpBody{"application/json", request.body->dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
  record_stage(diagnostic, request.request_stage, "started", Json{{"endpoint", request.path}});

  auto response = client.send(http);
  if (!response) {
    return unexpected(fail_stage(diagnostic, request.request_stage, "request_failed",
                                 Json{{"endpoint", request.path}, {"error_kind", "network"}},
                                 AppError::device(std::string(recovery_service_unavailable_text))));
  }
  const std::uint16_t status = response->status;
  if (!response->body) {
    return unexpected(fail_stage(diagnostic, request.response_stage, "body_read_failed",
                                 Json{{"endpoint", request.path}, {"status", status}},
                                 AppError::device(std::string(recovery_service_unavailable_text))));
  }
  const std::string& body = *response->body;
  auto parsed = json::parse_json_value(body);
  record_http_response(diagnostic, request.response_stage,
                       summarize_http_response(request.path, status, content_type(*response), body.size(),
                                               parsed ? &*parsed : nullptr, request.expected_fields));

  if (!is_success_status(status)) {
    if (parsed && is_device_recovery_unavailable(status, &*parsed)) {
      record_stage(diagnostic, request.response_stage, "device_recovery_unavailable", Json{{"status", status}});
      return unexpected(AppError::device_recovery_unavailable());
    }
    return unexpected(fail_stage(
        diagnostic, request.response_stage, "http_error", Json{{"status", status}},
        // The service's message may echo what it was sent.
        without_secrets(http_status_error(status, body), {access_token, sent_text(request.body, "recovery_nonce"),
                                                          sent_text(request.body, "device_fingerprint")})));
  }
  if (!parsed) {
    return unexpected(fail_stage(diagnostic, request.deserialize_stage, "invalid_json",
                                 Json{{decode_error_code, parsed.error()}},
                                 AppError::invalid_response(parsed.error())));
  }
  return std::move(*parsed);
}

}  // namespace

template <class Record>
expected<Record, AppError> decode_with_diagnostics(Json body, RecoveryDiagnostic& diagnostic,
                                                   std::string_view deserialize_stage) {
  auto record = json::decode_record<Record>(body);
  if (record) return std::move(*record);
  std::string text = redact_decode_error(record.error(), body);
  const std::string reason = decode_failure_reason(text);
  return unexpected(fail_stage(diagnostic, deserialize_stage, reason, Json{{decode_error_code, text}},
                               AppError::invalid_response(text)));
}

template <class Record>
expected<Record, AppError> send_diagnosed_request(HttpClient& client, std::string_view access_token,
                                                  RecoveryDiagnostic& diagnostic, const DiagnosedRequest& request) {
  auto body = send_diagnosed_exchange(client, access_token, diagnostic, request);
  if (!body) return unexpected(std::move(body).error());
  return decode_with_diagnostics<Record>(std::move(*body), diagnostic, request.deserialize_stage);
}

#define BRENVOLY_DIAGNOSED_RECORD(Record)                                                                           \
  template expected<Record, AppError> decode_with_diagnostics<Record>(Json, RecoveryDiagnostic&, std::string_view); \
  template expected<Record, AppError> send_diagnosed_request<Record>(HttpClient&, std::string_view,                 \
                                                                     RecoveryDiagnostic&, const DiagnosedRequest&);
BRENVOLY_DIAGNOSED_RECORD(RecoveryNonceOut)
BRENVOLY_DIAGNOSED_RECORD(DeviceRecoveryOut)
BRENVOLY_DIAGNOSED_RECORD(RecoveryCleanupOut)
#undef BRENVOLY_DIAGNOSED_RECORD

}  // namespace brenvoly
