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

}  // namespace brenvoly
