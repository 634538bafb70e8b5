#include "api/server_message.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "json/decode_value.h"
#include "lib/utf8.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  constexpr std::array<std::pair<char32_t, char32_t>, 10> ranges{{
      {0x0009, 0x000D},
      {0x0020, 0x0020},
      {0x0085, 0x0085},
      {0x00A0, 0x00A0},
      {0x1680, 0x1680},
      {0x2000, 0x200A},
      {0x2028, 0x2029},
      {0x202F, 0x202F},
      {0x205F, 0x205F},
      {0x3000, 0x3000},
  }};
  return std::ranges::any_of(ranges, [c](const auto& range) { return c >= range.first && c <= range.second; });
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t offset = text.size() - rest.size();
    if (!is_white_space(pop_code_point(rest))) {
      begin = std::min(begin, offset);
      end = text.size() - rest.size();
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

const Json* member(const Json* value, const char* key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto found = value->find(key);
  return found == value->end() ? nullptr : &*found;
}

const std::string* string_of(const Json* value) {
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> first_specific(std::initializer_list<const Json*> candidates) {
  for (const Json* candidate : candidates) {
    if (const std::string* text = string_of(candidate); text != nullptr && !is_generic_server_message(*text)) {
      return *text;
    }
  }
  return std::nullopt;
}

// A list of validation problems gives its first "msg", whatever it says.
std::optional<std::string> first_problem_message(const Json& problems) {
  for (const Json& problem : problems) {
    if (const std::string* text = string_of(member(&problem, "msg"))) return *text;
  }
  return std::nullopt;
}

std::optional<std::string> message_in_details(const Json& details) {
  if (details.is_array()) return first_problem_message(details);
  if (details.is_string()) return first_specific({&details});
  return first_specific({member(&details, "reason"), member(&details, "detail"), member(&details, "message")});
}

}  // namespace

std::optional<std::string> extract_server_message(std::string_view body_text) {
  const auto parsed = json::parse_json_value(body_text);
  if (!parsed) return std::nullopt;
  const Json* root = &*parsed;
  // "error" is the scope whatever it holds; "detail" is looked up in the root, not the scope.
  const Json* error = member(root, "error");
  const Json* scope = error != nullptr ? error : root;
  const Json* details = member(scope, "details");
  if (details == nullptr) details = member(root, "detail");
  if (details != nullptr) {
    if (auto message = message_in_details(*details)) return message;
  }
  return first_specific(
      {member(scope, "reason"), member(scope, "detail"), member(scope, "message"), member(root, "message")});
}

bool is_generic_server_message(std::string_view text) {
  std::string folded(trim_white_space(text));
  std::ranges::transform(folded, folded.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return folded == "error" || folded == "invalid request" || folded == "request failed";
}

}  // namespace brenvoly
