#include "api/trust_anchors.h"

#include <fstream>
#include <iterator>

#include "api/built_in_roots.h"
#include "lib/build_config.h"

namespace brenvoly {
namespace {

void append_pem(std::string& bundle, std::string_view pem) {
  if (pem.empty()) return;
  if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  bundle += pem;
}

}  // namespace

std::string read_trust_anchor_file(std::string_view path) {
  std::ifstream file{std::string(path), std::ios::binary};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string extra_anchors_pem(std::string_view extra_pem) {
  std::string bundle;
  if (!build::extra_ca_file.empty()) append_pem(bundle, read_trust_anchor_file(build::extra_ca_file));
  append_pem(bundle, extra_pem);
  return bundle;
}

std::string trusted_roots_pem(std::string_view extra_pem) {
  std::string bundle(built_in_root_certificates());
  append_pem(bundle, extra_anchors_pem(extra_pem));
  return bundle;
}

}  // namespace brenvoly
