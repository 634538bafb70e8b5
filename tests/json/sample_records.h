#pragma once
// Small records that exercise every field kind of the JSON reader and writer.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/raw_value.h"
#include "json/record.h"

namespace brenvoly::json_test {

enum class Shade { pale, deep_blue };

struct Part {
  std::string id;
  std::optional<std::string> label;
};

// Required, optional and defaulted fields, in that mix, for both forms.
struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::uint32_t count = 0;
  std::vector<std::string> tags;
  bool enabled = true;

  friend bool operator==(const Sample&, const Sample&) = default;
};

struct Assembly {
  std::string title;
  std::vector<Part> parts;
  std::optional<Part> spare;
  Shade shade = Shade::pale;
  nlohmann::json extra;
};

struct Single {
  std::uint32_t revoked = 0;
};

// Refuses keys it does not declare.
struct Strict {
  bool first = false;
  bool second = false;
  bool third = false;
};

template <class T>
struct Holder {
  T value{};
};

// Carries a back-end secret: decoded, never written.
struct Secret {
  std::string token;
};

}  // namespace brenvoly::json_test

namespace brenvoly::json {

template <>
struct enum_descriptor<json_test::Shade> {
  static constexpr std::string_view name = "Shade";
  static constexpr std::array names{
      enum_name{json_test::Shade::pale, "pale"},
      enum_name{json_test::Shade::deep_blue, "deep_blue"},
  };
};

template <>
struct record_descriptor<json_test::Part> {
  static constexpr std::string_view name = "Part";
  static constexpr std::tuple fields{
      field("id", &json_test::Part::id),
      field("label", &json_test::Part::label, defaulted),
  };
};

template <>
struct record_descriptor<json_test::Sample> {
  static constexpr std::string_view name = "Sample";
  static constexpr std::tuple fields{
      field("name", &json_test::Sample::name),
      field("note", &json_test::Sample::note),
      field("count", &json_test::Sample::count),
      field("tags", &json_test::Sample::tags, defaulted),
      field("enabled", &json_test::Sample::enabled, defaulted),
  };
};

template <>
struct record_descriptor<json_test::Assembly> {
  static constexpr std::string_view name = "Assembly";
  static constexpr std::tuple fields{
      field("title", &json_test::Assembly::title),
      field("parts", &json_test::Assembly::parts),
      field("spare", &json_test::Assembly::spare),
      field("shade", &json_test::Assembly::shade),
      field("extra", &json_test::Assembly::extra, defaulted),
  };
};

template <>
struct record_descriptor<json_test::Single> {
  static constexpr std::string_view name = "Single";
  static constexpr std::tuple fields{field("revoked", &json_test::Single::revoked)};
};

template <>
struct record_descriptor<json_test::Strict> {
  static constexpr std::string_view name = "Strict";
  static constexpr bool reject_unknown_fields = true;
  static constexpr std::tuple fields{
      field("first", &json_test::Strict::first, defaulted),
      field("second", &json_test::Strict::second, defaulted),
      field("third", &json_test::Strict::third, defaulted),
  };
};

template <>
struct record_descriptor<json_test::Secret> {
  static constexpr std::string_view name = "Secret";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{field("token", &json_test::Secret::token)};
};

template <class T>
struct record_descriptor<json_test::Holder<T>> {
  static constexpr std::string_view name = "Holder";
  static constexpr std::tuple fields{field("value", &json_test::Holder<T>::value)};
};

}  // namespace brenvoly::json
