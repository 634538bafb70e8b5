#include "commands/command_arguments.h"

#include <limits>
#include <type_traits>

#include "control/control_event_reader.h"

namespace brenvoly {
namespace {

using Decoded = expected<ArgumentValue, std::string>;

// What a value that did not fit was, for the error text.
std::string described(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return value.dump();
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    default:
      return "an object";
  }
}

unexpected<std::string> mismatch(std::string_view expected_form, const nlohmann::json& value) {
  return unexpected("expected " + std::string(expected_form) + ", found " + described(value));
}

// The decoders take the value over: texts, lists and JSON values are moved out of the argument
// object, never copied.
Decoded decode_text(nlohmann::json& value) {
  if (!value.is_string()) return mismatch("a string", value);
  return ArgumentValue(std::move(value.get_ref<std::string&>()));
}

Decoded decode_u32(const nlohmann::json& value) {
  const auto number = non_negative_integer(value);
  if (!number || *number > std::numeric_limits<std::uint32_t>::max()) {
    return mismatch("an unsigned 32-bit integer", value);
  }
  return ArgumentValue(static_cast<std::uint32_t>(*number));
}

Decoded decode_text_list(nlohmann::json& value) {
  if (!value.is_array()) return mismatch("a list of strings", value);
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (nlohmann::json& item : value) {
    if (!item.is_string()) return mismatch("a list of strings with only strings", item);
    texts.push_back(std::move(item.get_ref<std::string&>()));
  }
  return ArgumentValue(std::move(texts));
}

bool is_optional(ArgumentType type) {
  return type == ArgumentType::optional_text || type == ArgumentType::optional_u32;
}

// The value of an optional type when the key is missing or null.
ArgumentValue none_of(ArgumentType type) {
  if (type == ArgumentType::optional_text) return std::optional<std::string>();
  return std::optional<std::uint32_t>();
}

Decoded decode(ArgumentType type, nlohmann::json& value) {
  switch (type) {
    case ArgumentType::text:
      return decode_text(value);
    case ArgumentType::optional_text: {
      auto text = decode_text(value);
      if (!text) return text;
      return ArgumentValue(std::optional<std::string>(std::get<std::string>(std::move(*text))));
    }
    case ArgumentType::flag:
      if (!value.is_boolean()) return mismatch("a boolean", value);
      return ArgumentValue(value.get<bool>());
    case ArgumentType::u32:
      return decode_u32(value);
    case ArgumentType::optional_u32: {
      auto number = decode_u32(value);
      if (!number) return number;
      return ArgumentValue(std::optional<std::uint32_t>(std::get<std::uint32_t>(*number)));
    }
    case ArgumentType::text_list:
      return decode_text_list(value);
    case ArgumentType::json_value:
      return ArgumentValue(std::in_place_type<nlohmann::json>, std::move(value));
    case ArgumentType::remote_settings: {
      auto settings = read_remote_settings_value(value);
      if (!settings) return unexpected(std::move(settings).error());
      return ArgumentValue(std::move(*settings));
    }
    case ArgumentType::connection_request: {
      auto request = read_connection_request_value(value);
      if (!request) return unexpected(std::move(request).error());
      return ArgumentValue(std::move(*request));
    }
    case ArgumentType::signaling_message: {
      auto message = read_signaling_message_arg(value);
      if (!message) return unexpected(std::move(message).error());
      return ArgumentValue(std::move(*message));
    }
    case ArgumentType::control_event: {
      auto event = deserialize_control_event(value);
      if (!event) return unexpected(std::move(event).error());
      return ArgumentValue(std::move(*event));
    }
  }
  return mismatch("a known argument type", value);
}

}  // namespace

std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  return std::nullopt;
}

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string too_deep_argument_reason() {
  return "arrays and objects nested more than " + std::to_string(max_argument_nesting) + " levels deep";
}

namespace {

// Whether arrays and objects nest more than `levels` deep in the value, found without recursion.
bool nested_deeper_than(const nlohmann::json& value, std::size_t levels) {
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    if (depth == levels) return true;
    for (const nlohmann::json& child : *current) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

using ResolvedValues = std::vector<std::pair<std::string_view, ArgumentValue>>;

// A moved value leaves no copy behind, also when the list grows.
static_assert(std::is_nothrow_move_constructible_v<ArgumentValue>);

// `Json` is const when the caller keeps its arguments: a declared value is then copied, once
// it is known to be shallow enough to copy.
template <class Json>
expected<ResolvedValues, std::string> resolve_values(std::string_view command, std::span<const ArgumentSpec> parameters,
                                                     Json& arguments) {
  ResolvedValues resolved;
  resolved.reserve(parameters.size());
  for (const ArgumentSpec& parameter : parameters) {
    const auto failure = [&](std::string_view reason) {
      return unexpected(invalid_argument_text(command, parameter.key, reason));
    };
    Json* value = nullptr;
    if (arguments.is_object()) {
      if (const auto found = arguments.find(parameter.key); found != arguments.end()) value = &*found;
    }
    if (is_optional(parameter.type) && (value == nullptr || value->is_null())) {
      resolved.emplace_back(parameter.key, none_of(parameter.type));
      continue;
    }
    if (value == nullptr) return failure("missing required key " + std::string(parameter.key));
    // The argument object is the first level.
    if (nested_deeper_than(*value, max_argument_nesting - 1)) return failure(too_deep_argument_reason());
    Decoded decoded = [&] {
      if constexpr (std::is_const_v<Json>) {
        nlohmann::json copy = *value;
        return decode(parameter.type, copy);
      } else {
        return decode(parameter.type, *value);
      }
    }();
    if (!decoded) return failure(decoded.error());
    resolved.emplace_back(parameter.key, std::move(*decoded));
  }
  return resolved;
}

}  // namespace

expected<CommandArguments, std::string> resolve_arguments(std::string_view command,
                                                          std::span<const ArgumentSpec> parameters,
                                                          nlohmann::json&& arguments) {
  auto values = resolve_values(command, parameters, arguments);
  if (!values) return unexpected(std::move(values).error());
  CommandArguments resolved;
  resolved.values_ = std::move(*values);
  return resolved;
}

expected<CommandArguments, std::string> resolve_arguments(std::string_view command,
                                                          std::span<const ArgumentSpec> parameters,
                                                          const nlohmann::json& arguments) {
  auto values = resolve_values(command, parameters, arguments);
  if (!values) return unexpected(std::move(values).error());
  CommandArguments resolved;
  resolved.values_ = std::move(*values);
  return resolved;
}

}  // namespace brenvoly
