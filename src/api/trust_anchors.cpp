#include "api/trust_anchors.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "api/built_in_roots.h"
#include "lib/build_config.h"
#include "platform/environment.h"

namespace brenvoly {
namespace {

void append_pem(std::string& bundle, std::string_view pem) {
  if (pem.empty()) return;
  if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  bundle += pem;
}

// "scheme://authority" of a URL: its path and query stay out of logs.
std::string_view origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  return url.substr(0, url.find_first_of("/?#", scheme_end == std::string_view::npos ? 0 : scheme_end + 3));
}

}  // namespace

std::string read_trust_anchor_file(std::string_view path) {
  std::ifstream file{std::string(path), std::ios::binary};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void report_untrusted_server(std::string_view url, std::string_view reason) {
  const auto anchor_file = [](std::string_view path) {
    return std::string(path) + (read_trust_anchor_file(path).empty() ? " (cannot be read)" : "");
  };
  std::string line = "warning: TLS verification of " + std::string(origin_of(url)) + " failed (" +
                     std::string(reason) + "). Trusted: the built-in roots";
  if (!build::extra_ca_file.empty()) line += ", " + anchor_file(build::extra_ca_file);
  if constexpr (build::environment_endpoint) {
    const auto named = environment_variable(service_ca_file_variable);
    line += named ? ", " + anchor_file(*named) + " (" + service_ca_file_variable + ")"
                  : "; " + std::string(service_ca_file_variable) + " can name one more";
  }
  std::fprintf(stderr, "%s.\n", line.c_str());
  std::fflush(stderr);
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
