#pragma once
// Reading an account-API answer (and device registration's) into its reply record.

#include <utility>

#include "api/api_error.h"
#include "api/app_error.h"
#include "api/http_client.h"
#include "api/transport_error.h"
#include "json/decode_text.h"
#include "lib/expected.h"

namespace brenvoly {

// A success status decodes the whole body as the record: a body cut short or not decoding is
// invalid_response "error decoding response body". Any other status is api_error_from_response.
template <json::described_record Record>
expected<Record, AppError> read_api_response(HttpResponse response) {
  if (!is_success_status(response.status)) return unexpected(api_error_from_response(std::move(response)));
  if (!response.body) return unexpected(map_http_client_error(std::move(response.body).error()));
  auto record = json::decode_record<Record>(*response.body);
  if (!record) return unexpected(map_http_client_error({HttpFailure::body, {}, std::move(record).error()}));
  return std::move(*record);
}

}  // namespace brenvoly
