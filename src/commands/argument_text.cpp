#include "commands/argument_text.h"

#include <optional>

#include "commands/command_arguments.h"

namespace brenvoly {
namespace {

// Walks the text's structure without building a value (nlohmann's event parser keeps its own
// stack, so any depth is safe to walk) and stops at the first container too deep.
class DepthCheck {
 public:
  using json = nlohmann::json;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return open(); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return close(); }
  bool key(json::string_t& key) {
    if (depth_ == 1) top_level_key_ = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool too_deep() const { return too_deep_; }
  // The top-level key the too-deep value lies under; none when the argument text itself is
  // not an object.
  const std::optional<std::string>& top_level_key() const { return top_level_key_; }

 private:
  bool open() {
    if (++depth_ > max_argument_nesting) {
      too_deep_ = true;
      return false;
    }
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool too_deep_ = false;
  std::optional<std::string> top_level_key_;
};

std::string call_failure(std::string_view command, std::string_view reason) {
  return "invalid args for command `" + std::string(command) + "`: " + std::string(reason);
}

}  // namespace

expected<nlohmann::json, std::string> read_argument_text(std::string_view command, std::string_view text) {
  if (text.size() > max_argument_text_bytes) {
    return unexpected(call_failure(
        command, "the arguments are larger than " + std::to_string(max_argument_text_bytes) + " bytes"));
  }
  DepthCheck check;
  (void)nlohmann::json::sax_parse(text, &check);
  if (check.too_deep()) {
    if (check.top_level_key()) {
      return unexpected(invalid_argument_text(command, *check.top_level_key(), too_deep_argument_reason()));
    }
    return unexpected(call_failure(command, too_deep_argument_reason()));
  }
  auto arguments = nlohmann::json::parse(text, nullptr, false);
  if (arguments.is_discarded()) return unexpected(call_failure(command, "the arguments are not JSON"));
  return arguments;
}

}  // namespace brenvoly
