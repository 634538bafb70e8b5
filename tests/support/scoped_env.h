#pragma once
// Test fixtures for code that reads the environment or keeps per-user files: scoped
// environment variables, a temporary folder, and both joined into private user folders.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brenvoly {

// Sets or unsets variables for one scope and restores what they were before.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

  ScopedEnv& set(const std::string& name, const std::string& value);
  ScopedEnv& unset(const std::string& name);

 private:
  void remember(const std::string& name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A new empty folder under the system's temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// HOME and the XDG base folders point into one temporary folder and LOCALAPPDATA is
// unset, so per-user files land only there. Only the home folder is created.
class ScopedUserFolders {
 public:
  ScopedUserFolders();

  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path config_home() const { return root() / "config"; }
  std::filesystem::path state_home() const { return root() / "state"; }
  std::filesystem::path data_home() const { return root() / "data"; }

 private:
  TempFolder root_;
  ScopedEnv env_;
};

}  // namespace brenvoly
