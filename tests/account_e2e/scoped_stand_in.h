#pragma once
// One test's service stand-in with the process pointed at it: private user folders, no proxy
// settings, a known computer name, and the service endpoint at the stand-in until it goes.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "account_e2e/devservice_process.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"
#include "support/scoped_service_endpoint.h"

namespace brenvoly {

struct ScopedStandIn {
  explicit ScopedStandIn(const std::filesystem::path& entry, std::vector<std::string> extra_args = {})
      : service(entry, std::move(extra_args)), endpoint(service.endpoint()) {
    computer_name.set("COMPUTERNAME", "E2E Desk");
  }

  ScopedUserFolders folders;
  ScopedProxyEnvironment proxies;
  ScopedEnv computer_name;
  DevserviceProcess service;
  ScopedServiceEndpoint endpoint;
};

}  // namespace brenvoly
