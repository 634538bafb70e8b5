#pragma once
// Appending to a log file with one system call, so that lines written by several threads or
// processes at once never interleave.

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

// Opens the file for appending (creating it, readable by the user only), writes the bytes with
// a single write and closes it. A short write is an error; its bytes stay in the file.
expected<void, std::string> append_to_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace brenvoly
