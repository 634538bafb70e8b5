#pragma once
// Proxy variables for one scope: all unset at first, so a proxy configured on the machine
// never reaches a test, then set as the test needs.

#include <string>

#include "support/scoped_env.h"

namespace brenvoly {

class ScopedProxyEnvironment {
 public:
  ScopedProxyEnvironment();

  ScopedProxyEnvironment& set(const std::string& name, const std::string& value);

 private:
  ScopedEnv env_;
};

}  // namespace brenvoly
