#pragma once
// Error texts that come from the service or the credential store may echo what was sent
// (a token, a registration secret, a fingerprint, a recovery nonce); they never reach the
// user or a log with it.

#include <initializer_list>
#include <string_view>

#include "api/app_error.h"

namespace brenvoly {

inline constexpr std::string_view redacted_marker = "[redacted]";

// The error with every occurrence of each non-empty secret in its message replaced.
AppError without_secrets(AppError error, std::initializer_list<std::string_view> secrets);

}  // namespace brenvoly
