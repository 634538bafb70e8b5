#include "control/control_event_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/decode_text.h"
#include "json/decode_value.h"

namespace brenvoly {
namespace {

constexpr std::string_view kind_key = "kind";
// Indexed like the alternatives of ControlEvent.
constexpr std::array<std::string_view, std::variant_size_v<ControlEvent>> kind_names{
    "pointer_move", "mouse_button", "wheel", "key", "release_all"};

template <class Body>
constexpr std::size_t field_count() {
  if constexpr (json::described_record<Body>) {
    return std::tuple_size_v<std::remove_cvref_t<decltype(json::record_descriptor<Body>::fields)>>;
  } else {
    return 0;
  }
}

// What an array form with the wrong number of fields was expected to be.
template <class Body>
std::string array_expectation() {
  if constexpr (json::described_record<Body>) {
    return json::struct_with_elements(json::record_descriptor<Body>::name, field_count<Body>());
  } else {
    return "unit variant ControlEvent::ReleaseAll";
  }
}

ControlEvent event_of_kind(std::size_t index) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    ControlEvent event;
    ((I == index ? (void)event.emplace<I>() : void()), ...);
    return event;
  }(std::make_index_sequence<kind_names.size()>{});
}

template <class Value>
expected<std::size_t, std::string> read_kind(const Value& value) {
  if (value.kind() != json::value_kind::string) return json::type_error(value, "variant identifier");
  const auto found = std::ranges::find(kind_names, value.string());
  if (found == kind_names.end()) return unexpected(value.located(json::unknown_variant(value.string(), kind_names)));
  return static_cast<std::size_t>(found - kind_names.begin());
}

// The rest of the object is the body; "kind" is skipped there like any unknown member.
template <class Value>
json::read_result read_object_body(const Value& object, ControlEvent& event) {
  return std::visit(
      [&]<class Body>(Body& body) -> json::read_result {
        if constexpr (json::described_record<Body>) {
          return json::codec<Body>::read(object, body);
        } else {
          return {};
        }
      },
      event);
}

template <class Value>
expected<ControlEvent, std::string> read_tagged_object(const Value& object) {
  std::optional<std::size_t> kind;
  auto scanned = object.for_each_member([&](const auto& member) -> json::read_result {
    if (member.key != kind_key) return {};
    if (kind) return unexpected(member.key_error(json::duplicate_field(kind_key)));
    auto index = read_kind(member.value);
    if (!index) return unexpected(std::move(index).error());
    kind = *index;
    return {};
  });
  if (!scanned) return unexpected(std::move(scanned).error());
  if (!kind) return unexpected(object.located_end(json::missing_field(kind_key)));
  ControlEvent event = event_of_kind(*kind);
  if (auto body = read_object_body(object, event); !body) return unexpected(std::move(body).error());
  return event;
}

template <class Body, class Value>
json::read_result read_field_at(std::size_t index, const Value& element, Body& body) {
  json::read_result result;
  std::size_t position = 0;
  std::apply(
      [&](const auto&... field) {
        ((position++ == index ? (void)(result = json::codec<typename std::remove_cvref_t<decltype(field)>::member_type>::read(
                                           element, body.*field.member))
                              : void()),
         ...);
      },
      json::record_descriptor<Body>::fields);
  return result;
}

// Element `index` (1 and up) of an array whose first element was the kind.
template <class Value>
json::read_result read_array_element(std::size_t index, const Value& element, std::size_t given, ControlEvent& event) {
  return std::visit(
      [&]<class Body>(Body& body) -> json::read_result {
        if (index > field_count<Body>()) {
          return unexpected(element.located(json::invalid_length(given, array_expectation<Body>())));
        }
        if constexpr (field_count<Body>() > 0) return read_field_at(index - 1, element, body);
        return {};
      },
      event);
}

// The kind, then the fields in declaration order; too few or too many is a wrong length.
template <class Value>
expected<ControlEvent, std::string> read_tagged_array(const Value& array) {
  if (array.size() == 0) return unexpected(array.located_end(json::missing_field(kind_key)));
  const std::size_t given = array.size() - 1;
  ControlEvent event;
  std::size_t index = 0;
  auto read = array.for_each_element([&](const Value& element) -> json::read_result {
    if (index++ > 0) return read_array_element(index - 1, element, given, event);
    auto kind = read_kind(element);
    if (!kind) return unexpected(std::move(kind).error());
    event = event_of_kind(*kind);
    return {};
  });
  if (!read) return unexpected(std::move(read).error());
  const bool too_short = std::visit(
      [&]<class Body>(const Body&) { return given < field_count<Body>(); }, event);
  if (too_short) {
    const auto expectation = std::visit([]<class Body>(const Body&) { return array_expectation<Body>(); }, event);
    return unexpected(array.located_end(json::invalid_length(given, expectation)));
  }
  return event;
}

template <class Value>
expected<ControlEvent, std::string> read_control_event(const Value& value) {
  switch (value.kind()) {
    case json::value_kind::object: return read_tagged_object(value);
    case json::value_kind::array: return read_tagged_array(value);
    default: return json::type_error(value, "internally tagged enum ControlEvent");
  }
}

}  // namespace

expected<ControlEvent, std::string> deserialize_control_event(const nlohmann::json& value) {
  return read_control_event(json::parsed_value(value));
}

expected<ControlEvent, std::string> parse_control_event(std::string_view text) {
  auto doc = json::parse_document(text);
  if (!doc) return unexpected(std::move(doc).error());
  return read_control_event(json::text_value(*doc, 0));
}

}  // namespace brenvoly
