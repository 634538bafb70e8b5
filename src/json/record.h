#pragma once
// Describing a record to the JSON reader and writer. Each record states its fields once, in
// declaration order, and one generic decoder and writer serve every record:
//
//   template <>
//   struct json::record_descriptor<TokenResponse> {
//     static constexpr std::string_view name = "TokenResponse";
//     static constexpr std::tuple fields{
//         json::field("access_token", &TokenResponse::access_token),
//         json::field("refresh_token", &TokenResponse::refresh_token),
//         json::field("token_type", &TokenResponse::token_type)};
//   };
//
// A field is required, unless its member is a std::optional (missing or null = absent, but
// the array form still needs its element), or it is marked json::defaulted: then a missing
// key, or an array that ends before it, leaves the member's initial value. Unknown keys are
// skipped; a descriptor with `static constexpr bool reject_unknown_fields = true;` refuses
// them. A record that carries a back-end secret (a ticket, a registration secret) states
// `static constexpr bool never_written = true;` and then does not compile in any writer.
// Enumerations are described by an enum_descriptor with a name table.
//
// Entry points: decode_record / decode_list from text in "json/decode_text.h", from a parsed
// nlohmann::json in "json/decode_value.h"; write_record / write_list / append_record in
// "json/write.h".

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace brenvoly::json {

enum class presence { required, optional, defaulted };

struct defaulted_t {
  explicit defaulted_t() = default;
};
inline constexpr defaulted_t defaulted{};

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <class Record, class Member>
struct field_descriptor {
  using record_type = Record;
  using member_type = Member;

  std::string_view key;
  Member Record::*member;
  presence kind;
};

template <class Record, class Member>
constexpr field_descriptor<Record, Member> field(std::string_view key, Member Record::*member) {
  return {key, member, is_optional_v<Member> ? presence::optional : presence::required};
}

template <class Record, class Member>
constexpr field_descriptor<Record, Member> field(std::string_view key, Member Record::*member, defaulted_t) {
  return {key, member, presence::defaulted};
}

template <class Record>
struct record_descriptor {};

template <class Enum>
struct enum_name {
  Enum value;
  std::string_view name;
};
template <class Enum>
enum_name(Enum, const char*) -> enum_name<Enum>;

// static constexpr std::string_view name; static constexpr std::array names{enum_name{...}, ...};
template <class Enum>
struct enum_descriptor {};

template <class T>
concept described_record = requires {
  record_descriptor<T>::name;
  record_descriptor<T>::fields;
};

template <class T>
concept writable_record = described_record<T> && !requires { requires record_descriptor<T>::never_written; };

template <class T>
concept described_enum = std::is_enum_v<T> && requires {
  enum_descriptor<T>::name;
  enum_descriptor<T>::names;
};

}  // namespace brenvoly::json
