#include "platform/app_log_file.h"

#include <filesystem>
#include <system_error>

#include "platform/app_paths.h"
#include "platform/append_file.h"

namespace brenvoly {

void append_app_log_line(std::string_view file_name, std::string_view line) noexcept {
  try {
    const auto folder = app_logs_folder();
    if (!folder) return;
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) return;
    (void)append_to_file(*folder / file_name, line);
  } catch (...) {
    // Logging must never fail the caller, not even when memory runs out.
  }
}

}  // namespace brenvoly
