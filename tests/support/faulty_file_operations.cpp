#include "support/faulty_file_operations.h"

namespace brenvoly {

const std::error_code* FaultyFileOperations::begin(FileOperation operation) {
  if (observer_) observer_(operation);
  const auto failure = failures_.find(operation);
  return failure == failures_.end() ? nullptr : &failure->second;
}

bool FaultyFileOperations::exists(const std::filesystem::path& file) {
  // A failed metadata read looks like an absent file, as it does for the real call.
  if (begin(FileOperation::exists)) return false;
  return real_.exists(file);
}

expected<std::string, std::error_code> FaultyFileOperations::read(const std::filesystem::path& file) {
  if (const auto* error = begin(FileOperation::read)) return unexpected(*error);
  return real_.read(file);
}

FileResult FaultyFileOperations::create_folders(const std::filesystem::path& folder) {
  if (const auto* error = begin(FileOperation::create_folders)) return unexpected(*error);
  return real_.create_folders(folder);
}

FileResult FaultyFileOperations::write_durably(const std::filesystem::path& file, std::string_view text) {
  if (const auto* error = begin(FileOperation::write_durably)) return unexpected(*error);
  return real_.write_durably(file, text);
}

FileResult FaultyFileOperations::keep_copy(const std::filesystem::path& file, const std::filesystem::path& copy) {
  if (const auto* error = begin(FileOperation::keep_copy)) return unexpected(*error);
  return real_.keep_copy(file, copy);
}

FileResult FaultyFileOperations::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const auto* error = begin(FileOperation::replace)) return unexpected(*error);
  return real_.replace(from, to);
}

FileResult FaultyFileOperations::remove(const std::filesystem::path& file) {
  if (const auto* error = begin(FileOperation::remove)) return unexpected(*error);
  return real_.remove(file);
}

}  // namespace brenvoly
