#include "platform/file_operations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

std::error_code last_system_error() { return {errno, std::system_category()}; }

FileResult as_result(const std::error_code& error) {
  if (error) return unexpected(error);
  return {};
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closing may report a late write error, so a writer closes explicitly.
  FileResult close() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return unexpected(last_system_error());
    return {};
  }

 private:
  int fd_;
};

Descriptor open_file(const fs::path& file, int flags) { return Descriptor(::open(file.c_str(), flags | O_CLOEXEC, 0666)); }

FileResult write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return unexpected(last_system_error());
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Only a crash right after the rename can lose it; the rename itself has happened.
void flush_folder_entry(const fs::path& folder) {
  Descriptor descriptor = open_file(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
  if (descriptor.is_open()) ::fsync(descriptor.get());
}

bool refuses_hard_links(const std::error_code& error) {
  return error == std::errc::operation_not_permitted || error == std::errc::operation_not_supported ||
         error == std::errc::too_many_links || error == std::errc::cross_device_link;
}

class PosixFileOperations final : public FileOperations {
 public:
  bool exists(const fs::path& file) override {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    return !error && fs::exists(status);
  }

  expected<std::string, std::error_code> read(const fs::path& file) override {
    Descriptor descriptor = open_file(file, O_RDONLY);
    if (!descriptor.is_open()) return unexpected(last_system_error());
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
      const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
      if (count < 0) {
        if (errno == EINTR) continue;
        return unexpected(last_system_error());
      }
      if (count == 0) return content;
      content.append(buffer, static_cast<std::size_t>(count));
    }
  }

  FileResult create_folders(const fs::path& folder) override {
    std::error_code error;
    fs::create_directories(folder, error);
    return as_result(error);
  }

  FileResult write_durably(const fs::path& file, std::string_view text) override {
    Descriptor descriptor = open_file(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (!descriptor.is_open()) return unexpected(last_system_error());
    if (auto written = write_all(descriptor.get(), text); !written) return written;
    if (::fsync(descriptor.get()) != 0) return unexpected(last_system_error());
    return descriptor.close();
  }

  FileResult keep_copy(const fs::path& file, const fs::path& copy) override {
    std::error_code error;
    fs::create_hard_link(file, copy, error);
    if (error && refuses_hard_links(error)) {
      error.clear();
      fs::copy_file(file, copy, error);
    }
    return as_result(error);
  }

  FileResult replace(const fs::path& from, const fs::path& to) override {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) return unexpected(error);
    flush_folder_entry(to.parent_path());
    return {};
  }

  FileResult remove(const fs::path& file) override {
    std::error_code error;
    fs::remove(file, error);
    return as_result(error);
  }
};

}  // namespace

FileOperations& system_file_operations() {
  static PosixFileOperations operations;
  return operations;
}

}  // namespace brenvoly
