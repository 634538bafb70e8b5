#include "api/service_origin.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace brenvoly {
namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_name_host(std::string_view host) {
  return std::ranges::all_of(host, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '.'; });
}

bool is_bracketed_ipv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  return std::ranges::all_of(host.substr(1, host.size() - 2),
                             [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::uint32_t port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  return port >= 1 && port <= 65535;
}

}  // namespace

expected<std::string, std::string> parse_service_origin(std::string_view text) {
  constexpr std::string_view scheme = "https://";
  if (!text.starts_with(scheme)) return unexpected(std::string("it does not start with https://"));
  const std::string_view authority = text.substr(scheme.size());
  if (authority.find_first_of("/?#") != std::string_view::npos) {
    return unexpected(std::string("it has a path, query or fragment after the host"));
  }
  if (authority.find('@') != std::string_view::npos) return unexpected(std::string("it names a user"));

  // An IPv6 host holds colons of its own: the port separator is the one after the bracket.
  const bool bracketed = authority.starts_with('[');
  const std::size_t bracket = authority.find(']');
  const std::size_t host_end =
      !bracketed ? authority.find(':') : bracket == std::string_view::npos ? bracket : bracket + 1;
  const std::string_view host = authority.substr(0, host_end);
  const std::string_view rest = authority.substr(host.size());
  if (host.empty()) return unexpected(std::string("it has no host"));
  if (!(bracketed ? is_bracketed_ipv6(host) : is_name_host(host))) {
    return unexpected(std::string("its host is not a host name or IP address"));
  }
  if (!rest.empty() && !(rest.starts_with(':') && is_port(rest.substr(1)))) {
    return unexpected(std::string("its port is not a number from 1 to 65535"));
  }
  return std::string(text);
}

}  // namespace brenvoly
