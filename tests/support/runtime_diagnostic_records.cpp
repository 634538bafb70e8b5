#include "support/runtime_diagnostic_records.h"

#include <fstream>
#include <string>

#include "platform/app_paths.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

namespace brenvoly {

std::vector<nlohmann::json> read_runtime_diagnostic_records() {
  std::vector<nlohmann::json> records;
  const auto folder = app_logs_folder();
  if (!folder) return records;
  std::ifstream log(*folder / runtime_diagnostic_file_name);
  for (std::string line; std::getline(log, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

}  // namespace brenvoly
