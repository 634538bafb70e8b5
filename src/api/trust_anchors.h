#pragma once
// The certificates the service clients trust; the operating system's store is never used.

#include <string>
#include <string_view>

namespace brenvoly {

// The built-in roots, then `extra_anchors_pem(extra_pem)`, as one PEM text.
std::string trusted_roots_pem(std::string_view extra_pem);

// The development build's extra anchor file (read now; none in release builds), then
// `extra_pem`, as one PEM text.
std::string extra_anchors_pem(std::string_view extra_pem);

// The PEM text of an anchor file; empty when it cannot be read, so that an unreadable file
// makes the service fail verification, never the reverse.
std::string read_trust_anchor_file(std::string_view path);

// Development and test builds read this variable for one more anchor file (service_endpoint.h).
inline constexpr const char* service_ca_file_variable = "BRENVOLY_SERVICE_CA_FILE";

// Says on standard error that the server at `url` failed TLS verification, why, and which
// anchors this build trusts. The user only hears that the service cannot be reached; a
// development build that does not know its stand-in's authority must show up somewhere.
// Names only the origin of `url` and file paths, never anything of a request.
void report_untrusted_server(std::string_view url, std::string_view reason);

}  // namespace brenvoly
