#pragma once
// Reading a command's arguments from the front end's argument object, by key and type.
// A failure gives the framework's invalid-argument text, naming the key and the command.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "connection/connection_request.h"
#include "control/control_event.h"
#include "lib/expected.h"
#include "settings/remote_settings.h"
#include "signaling/signaling_message.h"

namespace brenvoly {

enum class ArgumentType {
  text,
  optional_text,  // a missing key and null both give none
  flag,
  u32,  // a JSON number without fraction, 0..4294967295
  optional_u32,
  text_list,
  json_value,  // any JSON, taken unchanged; the key itself is required
  remote_settings,
  connection_request,
  signaling_message,  // object or array form, read by read_signaling_message_arg
  control_event,
};

struct ArgumentSpec {
  std::string_view key;
  ArgumentType type;
};

// One alternative per argument type; free JSON is kept as its parsed value.
using ArgumentValue =
    std::variant<std::string, std::optional<std::string>, bool, std::uint32_t, std::optional<std::uint32_t>,
                 std::vector<std::string>, nlohmann::json, RemoteSettings, ConnectionRequest, SignalingMessage,
                 ControlEvent>;

class CommandArguments {
 public:
  // The value of a key declared for the command, in the C++ form of its type.
  template <class T>
  const T& get(std::string_view key) const {
    for (const auto& [name, value] : values_) {
      if (name == key) return std::get<T>(value);
    }
    throw std::logic_error("argument " + std::string(key) + " was not declared");
  }

  // Moves the value out, so that no copy of it stays behind with the arguments; what is left
  // under the key is the moved-from value (an empty text, a null JSON value).
  template <class T>
  T take(std::string_view key) {
    for (auto& [name, value] : values_) {
      if (name == key) return std::get<T>(std::move(value));
    }
    throw std::logic_error("argument " + std::string(key) + " was not declared");
  }

 private:
  friend expected<CommandArguments, std::string> resolve_arguments(std::string_view, std::span<const ArgumentSpec>,
                                                                   nlohmann::json&&);
  friend expected<CommandArguments, std::string> resolve_arguments(std::string_view, std::span<const ArgumentSpec>,
                                                                   const nlohmann::json&);
  std::vector<std::pair<std::string_view, ArgumentValue>> values_;
};

// The value of a JSON number that holds a whole number from 0 up, whatever its sign tag;
// none for fractions, negatives and anything else.
std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& value);

// Arrays and objects nested in a call's arguments, the argument object itself included: as
// many as the strict JSON reader takes. Deeper values are refused before anything copies,
// writes or walks them, since those steps recurse.
inline constexpr std::size_t max_argument_nesting = 127;

// The framework's text for an argument that is missing or does not decode.
std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view reason);

// The reason given for a value nested deeper than `max_argument_nesting` allows.
std::string too_deep_argument_reason();

// Reads the declared arguments in order; the first that fails gives its error text. A value
// that is not an object holds no keys. A value nested deeper than `max_argument_nesting`
// allows (counting the argument object) fails as well.
//
// The overload for an argument object handed over takes each declared value out of it instead
// of copying it; the other copies a declared value only once its depth has been checked.
expected<CommandArguments, std::string> resolve_arguments(std::string_view command,
                                                          std::span<const ArgumentSpec> parameters,
                                                          nlohmann::json&& arguments);
expected<CommandArguments, std::string> resolve_arguments(std::string_view command,
                                                          std::span<const ArgumentSpec> parameters,
                                                          const nlohmann::json& arguments);

}  // namespace brenvoly
