#include "remote_api/remote_client.h"

#include <algorithm>
#include <optional>

#include "api/service_endpoint.h"
#include "api/transport_error.h"

namespace brenvoly {
namespace {

constexpr std::string_view hex_digits = "0123456789ABCDEF";

bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::optional<int> hex_value(char c) {
  const auto position = std::string_view("0123456789abcdef0123456789ABCDEF").find(c);
  if (position == std::string_view::npos) return std::nullopt;
  return static_cast<int>(position % 16);
}

// The identifier as a server that percent-decodes once would read it.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto high = text[i] == '%' && i + 2 < text.size() ? hex_value(text[i + 1]) : std::nullopt;
    const auto low = high ? hex_value(text[i + 2]) : std::nullopt;
    if (high && low) {
      decoded += static_cast<char>(*high * 16 + *low);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

HttpClient build_remote_client(HttpClientOptions options) {
  return HttpClient(std::move(options), "remote HTTP client configuration is valid");
}

std::string remote_api_url(std::string_view path) {
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  std::string url = service_endpoint().api_base_url;
  url += "/remote/";
  url += path;
  return url;
}

expected<std::string, AppError> encode_path_segment(std::string_view identifier) {
  const std::string decoded = percent_decoded(identifier);
  if (decoded.empty() || decoded == "." || decoded == "..") {
    return unexpected(map_http_client_error({HttpFailure::builder, {}, "identifier is not one path segment"}));
  }
  std::string encoded;
  for (const char c : identifier) {
    if (is_unreserved(c)) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += hex_digits[byte >> 4];
      encoded += hex_digits[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace brenvoly
