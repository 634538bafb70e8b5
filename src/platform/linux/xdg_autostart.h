#pragma once
// Start at sign-in on freedesktop desktops: a desktop entry in the user's autostart folder.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/file_operations.h"

namespace brenvoly {

class XdgAutostart final : public Autostart {
 public:
  // `executable` is the program's absolute path (the shell reads /proc/self/exe);
  // `arguments` follow it on the launch line.
  XdgAutostart(std::filesystem::path executable, std::vector<std::string> arguments,
               FileOperations& files = system_file_operations());

  // Writes the entry atomically, replacing an older one.
  expected<void, std::string> enable() override;
  // An entry that is already absent is success.
  expected<void, std::string> disable() override;

 private:
  std::string desktop_entry() const;

  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
  FileOperations& files_;
};

}  // namespace brenvoly
