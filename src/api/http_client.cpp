#include "api/http_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "api/trust_anchors.h"
#include "api/trust_store.h"
#include "lib/ascii_text.h"
#include "lib/build_config.h"

namespace brenvoly {
namespace {

constexpr long max_redirects = 10;

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(char* text) const { curl_free(text); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

void initialise_curl_once() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)result;  // a failure shows as a refused handle or option right after
}

std::string_view method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::get:
      return "GET";
    case HttpMethod::post:
      return "POST";
    case HttpMethod::delete_:
      return "DELETE";
  }
  return "GET";
}

// Header names are tokens; values may hold visible characters, obs-text, space and tab but
// no control character, so nothing in a value (a token, say) can end the header early.
bool is_token_character(unsigned char c) {
  constexpr std::string_view punctuation = "!#$%&'*+-.^_`|~";
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         punctuation.find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_valid_header_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) { return is_token_character(c); });
}
bool is_valid_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// The answer being received. Redirect and interim answers pass through here too; `head_complete`
// is set only once the head of the answer that ends the exchange has arrived.
struct Exchange {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;
  bool has_location = false;
  bool head_complete = false;
  std::string body;
  bool body_too_large = false;

  void on_header_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      start_answer(line);
    } else if (line.empty()) {
      const bool interim = status < 200;
      const bool followed_redirect = status / 100 == 3 && has_location;
      head_complete = !interim && !followed_redirect;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      HttpHeader header{std::string(trim_spaces_and_tabs(line.substr(0, colon))),
                        std::string(trim_spaces_and_tabs(line.substr(colon + 1)))};
      has_location = has_location || ascii_iequals(header.name, "location");
      headers.push_back(std::move(header));
    }
  }

  void start_answer(std::string_view status_line) {
    status = 0;
    headers.clear();
    body.clear();
    has_location = false;
    head_complete = false;
    body_too_large = false;
    const auto space = status_line.find(' ');
    if (space == std::string_view::npos) return;
    const auto digits = status_line.substr(space + 1, 3);
    std::from_chars(digits.data(), digits.data() + digits.size(), status);
  }
};

std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* exchange) {
  static_cast<Exchange*>(exchange)->on_header_line({data, size * count});
  return size * count;
}

// A body past the bound is not read on: answering less than was handed over makes the transport
// end the exchange with a write error, which arrives as a failed body read.
std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* exchange) {
  auto& answer = *static_cast<Exchange*>(exchange);
  const std::size_t length = size * count;
  if (length > max_response_body_bytes - answer.body.size()) {
    answer.body_too_large = true;
    return 0;
  }
  answer.body.append(data, length);
  return length;
}

// Records whether every option was accepted, so a refused setting is noticed once at the end.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* handle) : handle_(handle) {}
  template <class Value>
  void operator()(CURLoption option, Value value) {
    if (curl_easy_setopt(handle_, option, value) != CURLE_OK) all_accepted_ = false;
  }
  bool all_accepted() const { return all_accepted_; }

 private:
  CURL* handle_;
  bool all_accepted_ = true;
};

// Called for every TLS context the transport sets up, the proxy's included: the shared store
// replaces the empty one the transport made, so no connection parses the roots again.
CURLcode use_trust_store(CURL*, void* context, void* store) {
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

HttpClientError builder_error(std::string detail) { return {HttpFailure::builder, {}, std::move(detail)}; }

HttpFailure failure_before_body(CURLcode code) {
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:  // only a redirect can lead away from https
    case CURLE_URL_MALFORMAT:         // the request's own URL was checked before sending
      return HttpFailure::redirect;
    default:
      return HttpFailure::send;
  }
}

struct ParsedUrl {
  CurlPtr<CURLU> handle;
  std::string text;  // as the transport understood it
};

expected<ParsedUrl, HttpClientError> parse_url(const std::string& url) {
  if (url.find('\0') != std::string::npos) return unexpected(builder_error("URL holds a NUL character"));
  CurlPtr<CURLU> handle(curl_url());
  if (!handle) return unexpected(builder_error("out of memory"));
  if (const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK) {
    return unexpected(builder_error(curl_url_strerror(code)));
  }
  char* scheme = nullptr;
  char* full = nullptr;
  curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(handle.get(), CURLUPART_URL, &full, 0);
  const CurlPtr<char> scheme_owner(scheme);
  const CurlPtr<char> full_owner(full);
  if (scheme == nullptr || full == nullptr || std::string_view(scheme) != "https") {
    return unexpected(builder_error("only https URLs are allowed"));
  }
  return ParsedUrl{std::move(handle), full};
}

expected<CurlPtr<curl_slist>, HttpClientError> header_list(const HttpRequest& request) {
  std::vector<HttpHeader> headers = request.headers;
  if (request.bearer_token) headers.push_back({"Authorization", "Bearer " + *request.bearer_token});
  if (request.body) headers.push_back({"Content-Type", request.body->content_type});

  CurlPtr<curl_slist> list;
  auto append = [&list](const std::string& line) {
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr) return false;
    (void)list.release();
    list.reset(longer);
    return true;
  };
  for (const HttpHeader& header : headers) {
    if (!is_valid_header_name(header.name)) return unexpected(builder_error("invalid header name"));
    if (!is_valid_header_value(header.value)) return unexpected(builder_error("invalid header value"));
    // "Name;" is the transport's spelling of a header with an empty value.
    if (!append(header.name + (header.value.empty() ? ";" : ": " + header.value))) {
      return unexpected(builder_error("out of memory"));
    }
  }
  // Without a body, no Content-Type; no "Expect: 100-continue" round trip before a body.
  if (!request.body && !append("Content-Type:")) return unexpected(builder_error("out of memory"));
  if (!append("Expect:")) return unexpected(builder_error("out of memory"));
  return list;
}

}  // namespace

struct HttpClient::Impl {
  HttpClientOptions options;
  std::string configuration_check;
  TrustStore trust_store;
  std::string user_agent{build::user_agent};
  std::mutex sending;
  CurlPtr<CURL> handle;  // declared last: it refers to the texts above

  // The settings every request on this client shares. Throws when the transport refuses one.
  void apply_fixed_settings() {
    OptionSetter set(handle.get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROTOCOLS_STR, "https");
    // Redirects stay on https; a custom Authorization header goes only to the original host,
    // since CURLOPT_UNRESTRICTED_AUTH stays off.
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, max_redirects);
    set(CURLOPT_USERAGENT, user_agent.c_str());
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CAINFO, static_cast<char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
    set(CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr));
    set(CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr));
    set(CURLOPT_SSL_CTX_FUNCTION, &use_trust_store);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(trust_store.get()));
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.exchange_timeout.count()));
    if (!set.all_accepted()) throw std::logic_error(configuration_check);
  }

  expected<HttpResponse, HttpClientError> send(const HttpRequest& request) {
    auto url = parse_url(request.url);
    if (!url) return unexpected(std::move(url).error());
    auto headers = header_list(request);
    if (!headers) return unexpected(std::move(headers).error());

    std::lock_guard lock(sending);
    // A reset keeps the open connections, so requests on one client can reuse them.
    curl_easy_reset(handle.get());
    apply_fixed_settings();

    Exchange exchange;
    std::array<char, CURL_ERROR_SIZE> error_text{};
    const std::string method(method_name(request.method));
    OptionSetter set(handle.get());
    set(CURLOPT_CURLU, url->handle.get());
    set(CURLOPT_HTTPHEADER, headers->get());
    if (request.body || request.method == HttpMethod::post) {
      const std::string_view data = request.body ? std::string_view(request.body->data) : std::string_view();
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
      set(CURLOPT_POSTFIELDS, data.data());
    }
    if (request.method != HttpMethod::post) set(CURLOPT_CUSTOMREQUEST, method.c_str());
    // The transport sends a request again, unasked, when a reused connection closes before any
    // answer: a request that changes state goes on a connection of its own, so it is sent once.
    if (request.method != HttpMethod::get) set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_HEADERFUNCTION, &receive_header);
    set(CURLOPT_HEADERDATA, &exchange);
    set(CURLOPT_WRITEFUNCTION, &receive_body);
    set(CURLOPT_WRITEDATA, &exchange);
    set(CURLOPT_ERRORBUFFER, error_text.data());
    if (!set.all_accepted()) return unexpected(builder_error("request refused by the transport"));

    const CURLcode code = curl_easy_perform(handle.get());
    if (code == CURLE_OK) return HttpResponse{exchange.status, std::move(exchange.headers), std::move(exchange.body)};

    std::string detail = exchange.body_too_large
                             ? "the body is longer than " + std::to_string(max_response_body_bytes) + " bytes"
                         : error_text[0] != '\0' ? std::string(error_text.data())
                                                 : std::string(curl_easy_strerror(code));
    if (code == CURLE_PEER_FAILED_VERIFICATION) report_untrusted_server(url->text, detail);
    if (exchange.head_complete) {
      return HttpResponse{exchange.status, std::move(exchange.headers),
                          unexpected(HttpClientError{HttpFailure::body, url->text, std::move(detail)})};
    }
    return unexpected(HttpClientError{failure_before_body(code), url->text, std::move(detail)});
  }
};

HttpClient::HttpClient(HttpClientOptions options, std::string configuration_check) : impl_(std::make_unique<Impl>()) {
  initialise_curl_once();
  impl_->trust_store = shared_trust_store(options.extra_trust_pem);
  impl_->options = std::move(options);
  impl_->configuration_check = std::move(configuration_check);
  impl_->handle.reset(curl_easy_init());
  if (!impl_->handle) throw std::logic_error(impl_->configuration_check);
  impl_->apply_fixed_settings();
}

HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

expected<HttpResponse, HttpClientError> HttpClient::send(const HttpRequest& request) { return impl_->send(request); }

}  // namespace brenvoly
