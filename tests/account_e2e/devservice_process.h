#pragma once
// The local service stand-in, run for one test: started on free ports in a fresh folder,
// stopped when the object goes away.

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scoped_env.h"

namespace brenvoly {

class DevserviceProcess {
 public:
  // None when node or the built stand-in is missing.
  static std::optional<std::filesystem::path> entry_point();

  // `extra_args` go to the service after the options every test uses.
  explicit DevserviceProcess(const std::filesystem::path& entry, std::vector<std::string> extra_args = {});
  DevserviceProcess(const DevserviceProcess&) = delete;
  DevserviceProcess& operator=(const DevserviceProcess&) = delete;
  ~DevserviceProcess();

  std::string api_base_url() const;
  std::string authority_pem() const;
  unsigned admin_port() const { return admin_port_; }

  // One call of the admin port; the answer's body as JSON (null when it has none).
  nlohmann::json admin(std::string_view method, std::string_view path,
                       const nlohmann::json& body = nlohmann::json()) const;

 private:
  void stop();

  TempFolder folder_;
  pid_t pid_ = -1;
  int output_ = -1;  // kept open so that the service's later output has a reader
  unsigned port_ = 0;
  unsigned admin_port_ = 0;
  std::filesystem::path ca_file_;
};

}  // namespace brenvoly
