#pragma once
// HTTPS exchanges with the service: the settings both service clients share (HTTP/1.1 only,
// built-in roots, at most 10 redirects, proxies from the environment, no compression).
// `send` blocks until the whole answer has been read; run it off the async workers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

enum class HttpMethod { get, post, delete_ };

struct HttpHeader {
  std::string name;
  std::string value;

  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpBody {
  std::string content_type;
  std::string data;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string url;
  // Sent as "Authorization: Bearer <token>", the token unchanged.
  std::optional<std::string> bearer_token;
  std::vector<HttpHeader> headers;
  // Without a body the request carries neither a body nor a Content-Type.
  std::optional<HttpBody> body;
};

// Where an exchange failed.
enum class HttpFailure {
  builder,   // the URL or a header value cannot go into a request; nothing was sent
  send,      // connecting, TLS, proxy tunnel, sending, or waiting for the answer's head
  redirect,  // more than 10 redirects, or a redirect the client refuses to follow
  body,      // the answer's body could not be read completely, is too long, or does not decode
};

struct HttpClientError {
  HttpFailure failure;
  std::string url;     // the request's URL as parsed; empty for a builder failure
  std::string detail;  // the transport's own explanation, for diagnostics only
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;
  // The status and headers arrived; reading the body may still have failed.
  expected<std::string, HttpClientError> body;
};

inline bool is_success_status(std::uint16_t status) { return status >= 200 && status <= 299; }

// The longest answer body read; a longer one fails as a body that could not be read
// (`HttpFailure::body`), whatever the status.
inline constexpr std::size_t max_response_body_bytes = 8 * 1024 * 1024;

struct HttpClientOptions {
  // Establishing the connection: TCP, proxy tunnel and TLS handshake.
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
  // The whole exchange, from connecting until the body has been read.
  std::chrono::milliseconds exchange_timeout{std::chrono::seconds(25)};
  // PEM anchors trusted besides the built-in roots (tests pass their own authority).
  std::string extra_trust_pem;
};

class HttpClient {
 public:
  // Throws std::logic_error with `configuration_check` when the transport refuses the fixed
  // settings: a broken build, not a service failure.
  HttpClient(HttpClientOptions options, std::string configuration_check);
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // Requests on one client are sent one after the other and may share a connection.
  expected<HttpResponse, HttpClientError> send(const HttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenvoly
