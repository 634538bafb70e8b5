#include "platform/keyring_profile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "lib/uuid.h"
#include "platform/file_operations.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view keyring_profile_file_name = "keyring-profile";

// The form random_uuid_v4 writes: hexadecimal digits in groups of 8, 4, 4, 4 and 12.
bool is_profile_id(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string profile_file_failure(const fs::path& file, std::string_view what) {
  return "the keyring profile file " + file.string() + " " + std::string(what) +
         "; restore it, or delete the whole profile folder to start afresh";
}

// Writes a new id beside the file and gives it the file's name only if that name is still free,
// so that the file never holds half an id and an id made meanwhile by another start is kept.
expected<void, std::string> create_when_absent(const fs::path& file, FileOperations& files) {
  if (files.exists(file)) return {};
  const auto fail = [&file](std::string_view step, const std::error_code& error) {
    return unexpected("the keyring profile file " + file.string() + " cannot be made (" + std::string(step) +
                      ": " + error.message() + ")");
  };
  if (auto created = files.create_folders(file.parent_path()); !created) return fail("folder", created.error());
  auto id = random_uuid_v4();
  if (!id) return unexpected("the keyring profile id cannot be made: " + id.error());

  std::string draft = file.string() + ".XXXXXX";
  const int descriptor = ::mkstemp(draft.data());  // mode 0600
  if (descriptor < 0) return fail("draft", {errno, std::system_category()});
  ::close(descriptor);
  std::error_code error;
  if (auto written = files.write_durably(draft, *id + "\n"); !written) {
    error = written.error();
  } else if (::link(draft.c_str(), file.c_str()) != 0 && errno != EEXIST) {
    error = {errno, std::system_category()};
  }
  (void)files.remove(draft);
  if (error) return fail("write", error);
  return {};
}

}  // namespace

expected<std::string, std::string> keyring_profile_id(const fs::path& folder) {
  const fs::path file = folder / keyring_profile_file_name;
  FileOperations& files = system_file_operations();
  if (auto created = create_when_absent(file, files); !created) return unexpected(std::move(created).error());
  auto content = files.read(file);
  if (!content) return unexpected(profile_file_failure(file, "cannot be read (" + content.error().message() + ")"));
  std::string_view id = *content;
  if (id.ends_with('\n')) id.remove_suffix(1);
  if (!is_profile_id(id)) return unexpected(profile_file_failure(file, "holds no profile id"));
  return std::string(id);
}

}  // namespace brenvoly
