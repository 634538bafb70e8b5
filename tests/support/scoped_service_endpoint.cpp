#include "support/scoped_service_endpoint.h"

#include <utility>

namespace brenvoly {

ScopedServiceEndpoint::ScopedServiceEndpoint(ServiceEndpoint endpoint) {
  override_service_endpoint(std::move(endpoint));
}

ScopedServiceEndpoint::~ScopedServiceEndpoint() { override_service_endpoint(std::nullopt); }

}  // namespace brenvoly
