#pragma once
// The trusted roots as one OpenSSL certificate store that TLS connections share. Parsing the
// built-in bundle costs tens of milliseconds, so it is done once per process; the store is
// never changed after it is built, so any number of connections may use it at once.

#include <openssl/types.h>

#include <memory>
#include <string_view>

namespace brenvoly {

using TrustStore = std::shared_ptr<X509_STORE>;

// The store of `trusted_roots_pem(extra_pem)`. The extra anchors are read on every call and
// parsed again only when they differ from the last call's; the built-in roots never again.
TrustStore shared_trust_store(std::string_view extra_pem);

}  // namespace brenvoly
