#include "platform/linux/xdg_autostart.h"

#include <string_view>
#include <utility>

#include "lib/build_config.h"
#include "platform/app_paths.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

// Characters that make the Exec key's parser split or expand an unquoted argument.
constexpr std::string_view reserved_characters = " \t\n\"'\\><~|&;$*?#()`";
// Characters that need a backslash inside a quoted argument.
constexpr std::string_view quoted_escapes = "\"`$\\";

std::string quote_exec_argument(std::string_view argument) {
  const bool quoted = argument.empty() || argument.find_first_of(reserved_characters) != std::string_view::npos;
  std::string result = quoted ? "\"" : "";
  for (const char c : argument) {
    if (c == '%') {
      result += "%%";  // a lone % would start a field code
      continue;
    }
    if (quoted && quoted_escapes.find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  if (quoted) result += '"';
  return result;
}

// Every value is also a string value, whose own escapes are undone before the quoting.
std::string escape_string_value(std::string_view value) {
  std::string result;
  for (const char c : value) {
    switch (c) {
      case '\\': result += "\\\\"; break;
      case '\n': result += "\\n"; break;
      case '\t': result += "\\t"; break;
      case '\r': result += "\\r"; break;
      default: result += c;
    }
  }
  return result;
}

expected<fs::path, std::string> entry_path() {
  auto folder = autostart_folder();
  if (!folder) return unexpected("cannot locate the autostart folder: " + folder.error());
  return *folder / (std::string(build::app_identifier) + ".desktop");
}

std::string failure(std::string_view what, const fs::path& path, const std::error_code& error) {
  return std::string(what) + " " + path.string() + ": " + error.message();
}

}  // namespace

XdgAutostart::XdgAutostart(fs::path executable, std::vector<std::string> arguments, FileOperations& files)
    : executable_(std::move(executable)), arguments_(std::move(arguments)), files_(files) {}

std::string XdgAutostart::desktop_entry() const {
  std::string command_line = quote_exec_argument(executable_.string());
  for (const std::string& argument : arguments_) command_line += " " + quote_exec_argument(argument);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + std::string(build::product_name) + "\n"
         "Exec=" + escape_string_value(command_line) + "\n"
         "X-GNOME-Autostart-enabled=true\n"
         "NoDisplay=true\n";
}

expected<void, std::string> XdgAutostart::enable() {
  auto entry = entry_path();
  if (!entry) return unexpected(std::move(entry).error());
  if (auto created = files_.create_folders(entry->parent_path()); !created) {
    return unexpected(failure("cannot create the autostart folder", entry->parent_path(), created.error()));
  }
  fs::path temporary = *entry;
  temporary += ".tmp";
  if (auto written = files_.write_durably(temporary, desktop_entry()); !written) {
    (void)files_.remove(temporary);
    return unexpected(failure("cannot write the autostart entry", temporary, written.error()));
  }
  if (auto replaced = files_.replace(temporary, *entry); !replaced) {
    (void)files_.remove(temporary);
    return unexpected(failure("cannot install the autostart entry", *entry, replaced.error()));
  }
  return {};
}

expected<void, std::string> XdgAutostart::disable() {
  auto entry = entry_path();
  if (!entry) return unexpected(std::move(entry).error());
  if (auto removed = files_.remove(*entry); !removed) {
    return unexpected(failure("cannot remove the autostart entry", *entry, removed.error()));
  }
  return {};
}

}  // namespace brenvoly
