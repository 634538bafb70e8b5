#pragma once
// The whole process's service clients pointed at a test's own server for one scope; the
// build's endpoint is back once it goes away, also when the test fails half-way.

#include "api/service_endpoint.h"

namespace brenvoly {

class ScopedServiceEndpoint {
 public:
  explicit ScopedServiceEndpoint(ServiceEndpoint endpoint);
  ScopedServiceEndpoint(const ScopedServiceEndpoint&) = delete;
  ScopedServiceEndpoint& operator=(const ScopedServiceEndpoint&) = delete;
  ~ScopedServiceEndpoint();
};

}  // namespace brenvoly
