#pragma once
// Reading a ControlEvent: an object whose member "kind" names the variant and whose other
// members are the variant's fields, or an array of the kind followed by the fields in order.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "control/control_event.h"
#include "lib/expected.h"

namespace brenvoly {

// From the framework's parsed argument.
expected<ControlEvent, std::string> deserialize_control_event(const nlohmann::json& value);

// From JSON text by the strict reader: a repeated member is seen here, and errors carry
// their line and column.
expected<ControlEvent, std::string> parse_control_event(std::string_view text);

}  // namespace brenvoly
