#pragma once
// How each field type is read from a JSON value and written as compact JSON.
//
// Reading works on a value view: the text document's (decode_text.h) or a parsed
// nlohmann value's (decode_value.h). A view offers kind(), boolean(), string(),
// integer_lexeme(scratch) (a number without fraction or exponent), number() (any number as
// a double), found() (the value as an
// error names it), size(), for_each_element(f), for_each_member(f) (members have key, value
// and key_error(message)), and places error texts: located(message) at the value,
// located_end(message) at its closing bracket, surplus_element(length) for an array element
// past a record's last field. Reading fills a default-constructed target.

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/error_text.h"
#include "json/record.h"
#include "json/value_kind.h"
#include "lib/expected.h"

namespace brenvoly::json {

using read_result = expected<void, std::string>;
using integer_scratch = std::array<char, 24>;

// Appends text as a JSON string: quotes, backslashes and control characters escaped,
// everything else (non-ASCII included) as it is; bytes that are not UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// Specialised for every supported field type; a missing specialisation is a compile error.
template <class T>
struct codec;

template <class Value>
unexpected<std::string> type_error(const Value& value, std::string_view expected) {
  return unexpected(value.located(invalid_type(value.found(), expected)));
}

template <>
struct codec<std::string> {
  static std::string expectation() { return "a string"; }

  template <class Value>
  static read_result read(const Value& value, std::string& out) {
    if (value.kind() != value_kind::string) return type_error(value, expectation());
    out = value.string();
    return {};
  }
  static void write(std::string& out, const std::string& value) { append_json_string(out, value); }
};

template <>
struct codec<bool> {
  static std::string expectation() { return "a boolean"; }

  template <class Value>
  static read_result read(const Value& value, bool& out) {
    if (value.kind() != value_kind::boolean) return type_error(value, expectation());
    out = value.boolean();
    return {};
  }
  static void write(std::string& out, bool value) { out += value ? "true" : "false"; }
};

// Only a number without fraction or exponent within the type's range; unsigned types refuse
// a minus sign (also on zero).
template <class Integer>
  requires std::is_integral_v<Integer> && (!std::is_same_v<Integer, bool>)
struct codec<Integer> {
  static std::string expectation() {
    return (std::is_signed_v<Integer> ? "i" : "u") + std::to_string(8 * sizeof(Integer));
  }

  template <class Value>
  static read_result read(const Value& value, Integer& out) {
    integer_scratch scratch;
    const auto lexeme = value.kind() == value_kind::number ? value.integer_lexeme(scratch) : std::nullopt;
    if (!lexeme) return type_error(value, expectation());
    const auto* end = lexeme->data() + lexeme->size();
    const auto result = std::from_chars(lexeme->data(), end, out);
    if (result.ec != std::errc{} || result.ptr != end) {
      return unexpected(value.located(invalid_value(value.found(), expectation())));
    }
    return {};
  }
  static void write(std::string& out, Integer value) {
    integer_scratch digits;
    out.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
  }
};

// Any JSON number, integers included.
template <>
struct codec<double> {
  static std::string expectation() { return "f64"; }

  template <class Value>
  static read_result read(const Value& value, double& out) {
    if (value.kind() != value_kind::number) return type_error(value, expectation());
    out = value.number();
    return {};
  }
};

// Null is absent; anything else is read as the inner type.
template <class T>
struct codec<std::optional<T>> {
  template <class Value>
  static read_result read(const Value& value, std::optional<T>& out) {
    if (value.kind() == value_kind::null) {
      out.reset();
      return {};
    }
    return codec<T>::read(value, out.emplace());
  }
  static void write(std::string& out, const std::optional<T>& value) {
    if (value) {
      codec<T>::write(out, *value);
    } else {
      out += "null";
    }
  }
};

template <class T>
  requires(!std::is_same_v<T, bool>)
struct codec<std::vector<T>> {
  static std::string expectation() { return "a sequence"; }

  template <class Value>
  static read_result read(const Value& value, std::vector<T>& out) {
    if (value.kind() != value_kind::array) return type_error(value, expectation());
    out.reserve(value.size());
    return value.for_each_element([&](const Value& element) { return codec<T>::read(element, out.emplace_back()); });
  }
  static void write(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ',';
      codec<T>::write(out, values[i]);
    }
    out += ']';
  }
};

// A string holding the name, or an object whose single key is the name and whose value is null.
template <described_enum Enum>
struct codec<Enum> {
  using descriptor = enum_descriptor<Enum>;
  static constexpr auto names = std::apply(
      [](const auto&... entry) { return std::array<std::string_view, sizeof...(entry)>{entry.name...}; },
      descriptor::names);

  static std::string expectation() { return "enum " + std::string(descriptor::name); }

  template <class Value>
  static read_result read(const Value& value, Enum& out) {
    if (value.kind() == value_kind::string) {
      if (read_name(value.string(), out)) return {};
      return unexpected(value.located(unknown_variant(value.string(), names)));
    }
    if (value.kind() != value_kind::object) return type_error(value, expectation());
    if (value.size() != 1) return unexpected(value.located(invalid_value("map", "map with a single key")));
    return value.for_each_member([&](const auto& member) -> read_result {
      if (!read_name(member.key, out)) return unexpected(member.key_error(unknown_variant(member.key, names)));
      if (member.value.kind() != value_kind::null) return type_error(member.value, "unit");
      return {};
    });
  }
  // A value missing from the name table (a cast integer) is written as null, so the output
  // stays valid JSON.
  static void write(std::string& out, Enum value) {
    for (const auto& entry : descriptor::names) {
      if (entry.value == value) return append_json_string(out, entry.name);
    }
    out += "null";
  }

 private:
  static bool read_name(std::string_view name, Enum& out) {
    for (const auto& entry : descriptor::names) {
      if (entry.name == name) {
        out = entry.value;
        return true;
      }
    }
    return false;
  }
};

// How a record's members are laid out when written.
struct record_layout {
  std::string_view open, between, after_key, close;
};
inline constexpr record_layout compact_layout{"{", ",", ":", "}"};
inline constexpr record_layout line_per_member_layout{"{\n  ", ",\n  ", ": ", "\n}"};

template <described_record Record>
struct codec<Record> {
  using descriptor = record_descriptor<Record>;
  static constexpr auto& fields = descriptor::fields;
  static constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  static_assert(field_count > 0, "a record has at least one field");
  static constexpr auto keys = std::apply(
      [](const auto&... field) { return std::array<std::string_view, field_count>{field.key...}; }, fields);
  static constexpr auto presences = std::apply(
      [](const auto&... field) { return std::array<presence, field_count>{field.kind...}; }, fields);
  static constexpr bool rejects_unknown_fields = requires { requires descriptor::reject_unknown_fields; };

  static std::string expectation() { return "struct " + std::string(descriptor::name); }

  template <class Value>
  static read_result read(const Value& value, Record& out) {
    switch (value.kind()) {
      case value_kind::object: return read_object(value, out);
      case value_kind::array: return read_array(value, out);
      default: return type_error(value, expectation());
    }
  }

  static void write(std::string& out, const Record& record, const record_layout& layout = compact_layout)
    requires writable_record<Record>
  {
    out += layout.open;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... field) {
          ((out += index++ == 0 ? std::string_view{} : layout.between, append_json_string(out, field.key),
            out += layout.after_key, write_member(out, record.*field.member)),
           ...);
        },
        fields);
    out += layout.close;
  }

 private:
  template <class Member>
  static void write_member(std::string& out, const Member& member) {
    codec<Member>::write(out, member);
  }

  static std::size_t index_of(std::string_view key) {
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }

  template <class Value>
  static read_result read_field(std::size_t index, const Value& value, Record& out) {
    read_result result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I == index ? (void)(result = read_member(value, out.*std::get<I>(fields).member)) : void()), ...);
    }(std::make_index_sequence<field_count>{});
    return result;
  }

  template <class Value, class Member>
  static read_result read_member(const Value& value, Member& member) {
    return codec<Member>::read(value, member);
  }

  // Members in the view's order; the first failing value ends the reading. Then the required
  // fields are checked in declaration order.
  template <class Value>
  static read_result read_object(const Value& value, Record& out) {
    std::bitset<field_count> seen;
    auto result = value.for_each_member([&](const auto& member) -> read_result {
      const auto index = index_of(member.key);
      if (index == field_count) {
        if (rejects_unknown_fields) return unexpected(member.key_error(unknown_field(member.key, keys)));
        return {};
      }
      if (seen.test(index)) return unexpected(member.key_error(duplicate_field(keys[index])));
      seen.set(index);
      return read_field(index, member.value, out);
    });
    if (!result) return result;
    for (std::size_t index = 0; index < field_count; ++index) {
      if (!seen.test(index) && presences[index] == presence::required) {
        return unexpected(value.located_end(missing_field(keys[index])));
      }
    }
    reset_absent_optionals(seen, out);
    return {};
  }

  static void reset_absent_optionals(const std::bitset<field_count>& seen, Record& out) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (reset_if_absent_optional<I>(seen.test(I), out), ...);
    }(std::make_index_sequence<field_count>{});
  }

  template <std::size_t I>
  static void reset_if_absent_optional(bool present, Record& out) {
    constexpr auto& field = std::get<I>(fields);
    if constexpr (is_optional_v<typename std::remove_cvref_t<decltype(field)>::member_type>) {
      if (!present && field.kind == presence::optional) (out.*field.member).reset();
    }
  }

  // Elements in declaration order; an array may end early only before defaulted fields.
  template <class Value>
  static read_result read_array(const Value& value, Record& out) {
    std::size_t index = 0;
    auto result = value.for_each_element([&](const Value& element) -> read_result {
      if (index == field_count) return unexpected(element.surplus_element(value.size()));
      return read_field(index++, element, out);
    });
    if (!result) return result;
    for (std::size_t rest = index; rest < field_count; ++rest) {
      if (presences[rest] != presence::defaulted) {
        const auto expected = struct_with_elements(descriptor::name, field_count);
        return unexpected(value.located_end(invalid_length(index, expected)));
      }
    }
    return {};
  }
};

}  // namespace brenvoly::json
