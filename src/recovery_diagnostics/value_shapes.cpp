#include "recovery_diagnostics/value_shapes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lib/ascii_text.h"
#include "recovery_diagnostics/recovery_diagnostic.h"

namespace brenvoly {
namespace {

bool is_header_text(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// The media type alone: parameters cut off, blanks trimmed, ASCII letters lower-cased.
std::string media_type(std::optional<std::string_view> header) {
  if (!header || !is_header_text(*header)) return "missing";
  return ascii_lowercase(trim_spaces_and_tabs(header->substr(0, header->find(';'))));
}

}  // namespace

nlohmann::json secret_shape(std::optional<std::string_view> value) {
  nlohmann::json shape = nlohmann::json::object();
  if (!value) {
    shape["state"] = "missing";
  } else {
    shape["length"] = value->size();
    shape["state"] = value->empty() ? "empty" : "present";
  }
  return shape;
}

FieldShape field_shape(const nlohmann::json* body, std::string_view name) {
  if (body == nullptr || !body->is_object()) return {"missing", std::nullopt};
  const auto member = body->find(name);
  if (member == body->end()) return {"missing", std::nullopt};
  switch (member->type()) {
    case nlohmann::json::value_t::null:
      return {"null", std::nullopt};
    case nlohmann::json::value_t::boolean:
      return {member->get<bool>() ? "bool_true" : "bool_false", std::nullopt};
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return {"number", std::nullopt};
    case nlohmann::json::value_t::string: {
      const std::size_t bytes = member->get_ref<const std::string&>().size();
      return {bytes == 0 ? "empty_string" : "present_string", bytes};
    }
    case nlohmann::json::value_t::array:
      return {"array", member->size()};
    case nlohmann::json::value_t::object:
      return {"object", member->size()};
    default:  // binary values and discarded parses do not come from a JSON text
      return {"missing", std::nullopt};
  }
}

HttpResponseSummary summarize_http_response(std::string_view endpoint, std::uint16_t status,
                                            std::optional<std::string_view> content_type, std::size_t body_bytes,
                                            const nlohmann::json* body, std::span<const std::string> expected_fields) {
  HttpResponseSummary summary;
  summary.body_bytes = body_bytes;
  summary.content_type = media_type(content_type);
  summary.endpoint = endpoint;
  summary.status = status;
  std::vector<std::string> names(expected_fields.begin(), expected_fields.end());
  std::ranges::sort(names);
  const auto repeated = std::ranges::unique(names);
  names.erase(repeated.begin(), repeated.end());
  for (std::string& name : names) {
    FieldShape shape = field_shape(body, name);
    summary.expected_fields.emplace_back(std::move(name), shape);
  }
  if (body != nullptr && body->is_object()) {
    // An object's keys come in byte order already.
    for (const auto& member : body->items()) summary.top_level_fields.push_back(member.key());
  }
  return summary;
}

nlohmann::json to_json(const FieldShape& shape) {
  nlohmann::json json = nlohmann::json::object();
  if (shape.length) json["length"] = *shape.length;
  json["state"] = shape.state;
  return json;
}

nlohmann::json to_json(const HttpResponseSummary& summary) {
  nlohmann::json expected = nlohmann::json::object();
  for (const auto& [name, shape] : summary.expected_fields) expected[name] = to_json(shape);
  nlohmann::json json = nlohmann::json::object();
  json["body_bytes"] = summary.body_bytes;
  json["content_type"] = summary.content_type;
  json["endpoint"] = summary.endpoint;
  json["expected_fields"] = std::move(expected);
  json["status"] = summary.status;
  json["top_level_fields"] = summary.top_level_fields;
  return json;
}

void record_http_response(RecoveryDiagnostic& diagnostic, std::string_view response_stage,
                          const HttpResponseSummary& summary) {
  record_stage(diagnostic, response_stage, http_response_reason, to_json(summary));
}

}  // namespace brenvoly
