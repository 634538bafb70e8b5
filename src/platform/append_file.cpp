#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brenvoly {
namespace {

std::string system_error_text(std::string_view step) {
  return std::string(step) + ": " + std::generic_category().message(errno);
}

}  // namespace

expected<void, std::string> append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return unexpected(system_error_text("open"));
  ssize_t written;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  const std::string write_error = written < 0 ? system_error_text("write") : std::string();
  ::close(fd);
  if (!write_error.empty()) return unexpected(write_error);
  if (static_cast<std::size_t>(written) != bytes.size()) return unexpected(std::string("write: short write"));
  return {};
}

}  // namespace brenvoly
