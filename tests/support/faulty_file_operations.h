#pragma once
// File operations that pass through to the real ones but can fail a chosen operation and
// let a test look at the disk before each one runs.

#include <functional>
#include <map>

#include "platform/file_operations.h"

namespace brenvoly {

enum class FileOperation { exists, read, create_folders, write_durably, keep_copy, replace, remove };

class FaultyFileOperations final : public FileOperations {
 public:
  explicit FaultyFileOperations(FileOperations& real = system_file_operations()) : real_(real) {}

  // Every later call of `operation` fails with `error` and does nothing.
  void fail(FileOperation operation, std::error_code error) { failures_[operation] = error; }
  // Runs before every call, failing ones included.
  void before_each(std::function<void(FileOperation)> observer) { observer_ = std::move(observer); }

  bool exists(const std::filesystem::path& file) override;
  expected<std::string, std::error_code> read(const std::filesystem::path& file) override;
  FileResult create_folders(const std::filesystem::path& folder) override;
  FileResult write_durably(const std::filesystem::path& file, std::string_view text) override;
  FileResult keep_copy(const std::filesystem::path& file, const std::filesystem::path& copy) override;
  FileResult replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  FileResult remove(const std::filesystem::path& file) override;

 private:
  // The injected error for this call, if any, after telling the observer.
  const std::error_code* begin(FileOperation operation);

  FileOperations& real_;
  std::map<FileOperation, std::error_code> failures_;
  std::function<void(FileOperation)> observer_;
};

}  // namespace brenvoly
