#pragma once
// The few file operations behind saving a file so that it is never lost, behind an
// interface so that tests can make any one of them fail (as root, permissions fail nothing).

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/expected.h"

namespace brenvoly {

using FileResult = expected<void, std::error_code>;

class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // Whether the file's metadata can be read.
  virtual bool exists(const std::filesystem::path& file) = 0;
  virtual expected<std::string, std::error_code> read(const std::filesystem::path& file) = 0;
  // The folder and every missing folder above it; an existing folder is fine.
  virtual FileResult create_folders(const std::filesystem::path& folder) = 0;
  // Creates or truncates the file, writes the text in full and flushes it to the disk.
  virtual FileResult write_durably(const std::filesystem::path& file, std::string_view text) = 0;
  // Gives the file's current content a second name in the same folder; the file stays.
  virtual FileResult keep_copy(const std::filesystem::path& file, const std::filesystem::path& copy) = 0;
  // Puts `from` in the place of `to` in one atomic step, then flushes the folder entry.
  virtual FileResult replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removing an absent file succeeds.
  virtual FileResult remove(const std::filesystem::path& file) = 0;
};

// The operating system's file operations.
FileOperations& system_file_operations();

}  // namespace brenvoly
