#include "remote_runtime_diagnostics/diagnostic_sanitizer.h"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "lib/ascii_text.h"
#include "lib/utf8.h"

namespace brenvoly {
namespace {

// A key that contains any of these (after ASCII lower-casing) is dropped. An access code is
// spelt in several ways ("accessCode", "access_code", "access-code").
constexpr std::array<std::string_view, 13> sensitive_key_words{
    "token", "ticket",     "secret", "password",   "authorization", "passcode",    "fingerprint",
    "sdp",   "credential", "nonce",  "accesscode", "access_code",   "access-code",
};

// Candidate keys reveal network addresses, except these summaries.
constexpr std::string_view candidate_word = "candidate";
constexpr std::array<std::string_view, 4> allowed_candidate_keys{
    "candidate_type",
    "relay_candidate_seen",
    "local_candidate_types",
    "remote_candidate_types",
};

bool is_control_character(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool passes_key_words(std::string_view key) {
  const std::string lower = ascii_lowercase(key);
  const auto contains = [&lower](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (std::ranges::any_of(sensitive_key_words, contains)) return false;
  return !contains(candidate_word) || std::ranges::find(allowed_candidate_keys, lower) != allowed_candidate_keys.end();
}

// The cleaned key, or none when the entry is dropped. The cleaned form is checked as well, so
// that a control character inside a word ("to\nken") cannot carry a secret into the log.
std::optional<std::string> kept_key(std::string_view key) {
  if (!passes_key_words(key)) return std::nullopt;
  std::string cleaned = sanitize_diagnostic_text(key);
  if (!passes_key_words(cleaned)) return std::nullopt;
  return cleaned;
}

// One value still to be cleaned: where it comes from, where the result goes, how deep it lies.
struct PendingValue {
  nlohmann::json* source;
  nlohmann::json* target;
  std::size_t depth;
};

// Cleans one value into its target and lists its children for later. An array is sized once
// and map nodes never move, so the listed target pointers stay valid.
void clean_one(const PendingValue& pending, std::vector<PendingValue>& to_clean) {
  nlohmann::json& source = *pending.source;
  nlohmann::json& target = *pending.target;
  const bool too_deep = pending.depth >= max_diagnostic_depth;
  if (source.is_string()) {
    target = sanitize_diagnostic_text(source.get_ref<const std::string&>());
  } else if (source.is_array()) {
    if (too_deep) return;  // target stays null
    auto& items = source.get_ref<nlohmann::json::array_t&>();
    target = nlohmann::json::array_t(std::min(items.size(), max_diagnostic_array_items));
    auto& cleaned = target.get_ref<nlohmann::json::array_t&>();
    for (std::size_t i = 0; i < cleaned.size(); ++i) to_clean.push_back({&items[i], &cleaned[i], pending.depth + 1});
  } else if (source.is_object()) {
    if (too_deep) return;
    // Entries arrive in ascending byte order of their keys, so when two keys clean to the same
    // text, the later one replaces the earlier here.
    std::map<std::string, nlohmann::json*> kept;
    for (auto& [key, value] : source.get_ref<nlohmann::json::object_t&>()) {
      if (auto cleaned_key = kept_key(key)) kept[std::move(*cleaned_key)] = &value;
    }
    target = nlohmann::json::object();
    auto& cleaned = target.get_ref<nlohmann::json::object_t&>();
    for (auto& [key, value] : kept) to_clean.push_back({value, &cleaned[key], pending.depth + 1});
  } else {
    target = std::move(source);
  }
}

}  // namespace

std::string sanitize_diagnostic_text(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(std::min(text.size(), max_diagnostic_text_length * 4));
  std::size_t kept = 0;
  while (!text.empty() && kept < max_diagnostic_text_length) {
    const char32_t c = pop_code_point(text);
    if (is_control_character(c)) continue;
    append_utf8(cleaned, c);
    ++kept;
  }
  return cleaned;
}

nlohmann::json sanitize_diagnostic_value(nlohmann::json value) {
  // An explicit stack instead of recursion: the depth of the input is not ours to choose.
  nlohmann::json cleaned;
  std::vector<PendingValue> to_clean{{&value, &cleaned, 0}};
  while (!to_clean.empty()) {
    const PendingValue pending = to_clean.back();
    to_clean.pop_back();
    clean_one(pending, to_clean);
  }
  return cleaned;
}

std::optional<std::pair<std::string, nlohmann::json>> filter_diagnostic_entry(std::string_view key,
                                                                              nlohmann::json value) {
  auto cleaned_key = kept_key(key);
  if (!cleaned_key) return std::nullopt;
  return std::pair{std::move(*cleaned_key), sanitize_diagnostic_value(std::move(value))};
}

}  // namespace brenvoly
