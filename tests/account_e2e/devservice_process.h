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

#include "api/service_endpoint.h"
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

  // Its API with its own authority trusted, for a ScopedServiceEndpoint.
  ServiceEndpoint endpoint() const;

  struct AdminAnswer {
    int status;
    nlohmann::json body;  // null when the answer has none
  };
  // One call of the admin port.
  AdminAnswer admin(std::string_view method, std::string_view path, const nlohmann::json& body = nlohmann::json()) const;
  // The requests the service saw, with the statuses it answered.
  nlohmann::json request_log() const;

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
