#include "support/scoped_env.h"

#include <cerrno>
#include <cstdlib>
#include <ranges>
#include <system_error>

namespace brenvoly {

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : std::views::reverse(saved_)) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

ScopedEnv& ScopedEnv::set(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
  return *this;
}

ScopedEnv& ScopedEnv::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
  return *this;
}

void ScopedEnv::remember(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brenvoly-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::system_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedUserFolders::ScopedUserFolders() {
  std::filesystem::create_directory(home());
  env_.set("HOME", home().string())
      .set("XDG_CONFIG_HOME", config_home().string())
      .set("XDG_STATE_HOME", state_home().string())
      .set("XDG_DATA_HOME", data_home().string())
      .unset("LOCALAPPDATA");
}

}  // namespace brenvoly
