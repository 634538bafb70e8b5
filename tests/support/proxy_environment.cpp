#include "support/proxy_environment.h"

namespace brenvoly {

ScopedProxyEnvironment::ScopedProxyEnvironment() {
  for (const char* name :
       {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "http_proxy", "HTTP_PROXY"}) {
    env_.unset(name);
  }
}

ScopedProxyEnvironment& ScopedProxyEnvironment::set(const std::string& name, const std::string& value) {
  env_.set(name, value);
  return *this;
}

}  // namespace brenvoly
