#pragma once
// Failures of a recovery attempt as the user sees them: kind device, with a reference to the
// logged stage and reason at the end of the message.

#include <string_view>

#include "api/app_error.h"

namespace brenvoly {

inline constexpr std::string_view recovery_reference_marker = "RECOVERY_DIAGNOSTIC";

// A device error: the error's own message for kinds api, invalid_response and device, its
// display text for every other kind; then a line feed and "RECOVERY_DIAGNOSTIC[stage/reason]".
AppError annotate_recovery_error(const AppError& error, std::string_view stage, std::string_view reason);

}  // namespace brenvoly
