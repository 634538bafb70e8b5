#pragma once
// Value-free descriptions for the recovery log: a stored secret by its state and length, a
// response field by its JSON type and size, and a whole HTTP response by its status, media
// type, size and field names.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvoly {

class RecoveryDiagnostic;

inline constexpr std::string_view http_response_reason = "http_response";

// {"state": "missing"} with no value, {"state": "empty", "length": 0}, or
// {"state": "present", "length": <bytes>}.
nlohmann::json secret_shape(std::optional<std::string_view> value);

struct FieldShape {
  std::string_view state;             // "missing", "null", "bool_false", "bool_true", "number",
                                      // "empty_string", "present_string", "array" or "object"
  std::optional<std::size_t> length;  // bytes of a string, elements of an array, entries of an object
  friend bool operator==(const FieldShape&, const FieldShape&) = default;
};

// The shape of the body's top-level member `name`; "missing" also when the body is absent or
// not an object.
FieldShape field_shape(const nlohmann::json* body, std::string_view name);

struct HttpResponseSummary {
  std::size_t body_bytes = 0;
  std::string content_type;
  std::string endpoint;
  std::vector<std::pair<std::string, FieldShape>> expected_fields;  // one per distinct name, in byte order
  std::uint16_t status = 0;
  std::vector<std::string> top_level_fields;  // in byte order
};

// `content_type` is the header's value, none when the header is absent; a value holding a byte
// other than a tab or visible ASCII counts as absent, so callers may pass the header as received.
// `body` is the parsed body, null when there is none or it is not JSON.
HttpResponseSummary summarize_http_response(std::string_view endpoint, std::uint16_t status,
                                            std::optional<std::string_view> content_type, std::size_t body_bytes,
                                            const nlohmann::json* body, std::span<const std::string> expected_fields);

nlohmann::json to_json(const FieldShape& shape);
nlohmann::json to_json(const HttpResponseSummary& summary);

// Records the summary under `response_stage` with the reason "http_response".
void record_http_response(RecoveryDiagnostic& diagnostic, std::string_view response_stage,
                          const HttpResponseSummary& summary);

}  // namespace brenvoly
