#pragma once
// What a command body gives back: the JSON text of its result, or of the failure that
// rejects the call.

#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

class AppError;

using CommandAnswer = expected<std::string, std::string>;

// The answer of a command without a result.
CommandAnswer null_answer();
CommandAnswer flag_answer(bool value);

// A failure written as the AppError object.
unexpected<std::string> app_error_failure(const AppError& error);
// A failure written as a plain JSON string (the settings commands and the framework's own
// errors).
unexpected<std::string> text_failure(std::string_view text);

// A text as a JSON string; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string json_string(std::string_view text);

}  // namespace brenvoly
