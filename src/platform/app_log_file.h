#pragma once
// Appending whole lines to the application's diagnostic logs in its logs folder.

#include <string_view>

namespace brenvoly {

// Creates the logs folder when needed and appends the line with one write, so that lines of
// concurrent writers stay whole. Never fails the caller: when no folder can be named, or the
// folder, the file or the write fails, the line is silently lost.
void append_app_log_line(std::string_view file_name, std::string_view line) noexcept;

}  // namespace brenvoly
