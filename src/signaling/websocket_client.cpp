// The only translation unit of the back end that includes Boost.Beast (about a minute and more
// than a gigabyte of memory to compile with optimisation): keep everything Beast-shaped here.
#include "signaling/websocket_client.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <string_view>

#include "api/trust_anchors.h"

namespace brenvoly {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

struct ParsedUrl {
  std::string host;         // without brackets
  std::string port;         // "443" when the URL names none
  std::string host_header;  // the authority as written in the URL
  std::string target;       // path and query
};

expected<ParsedUrl, std::string> parse_wss_url(std::string_view url) {
  constexpr std::string_view scheme = "wss://";
  if (!url.starts_with(scheme)) return unexpected(std::string("not a wss URL"));
  url.remove_prefix(scheme.size());
  const auto slash = url.find_first_of("/?#");
  const std::string_view authority = url.substr(0, slash);
  ParsedUrl parsed;
  parsed.host_header = std::string(authority);
  std::string_view target = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
  target = target.substr(0, target.find('#'));
  parsed.target = target.starts_with('/') ? std::string(target) : "/" + std::string(target);
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return unexpected(std::string("bad IPv6 host"));
    parsed.host = std::string(authority.substr(1, close - 1));
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return unexpected(std::string("bad authority"));
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const auto colon = authority.rfind(':');
    parsed.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  parsed.port = port.empty() ? "443" : std::string(port);
  if (parsed.host.empty()) return unexpected(std::string("no host"));
  return parsed;
}

// Every certificate of the PEM text; one that the store refuses (a duplicate) is skipped.
void add_trust_anchors(ssl::context& context, std::string_view pem) {
  X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return;
  while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
  }
  BIO_free(bio);
  ERR_clear_error();
}

// Verification and the protocol floor are set before any stream takes the context: a stream
// copies them when it is made. The anchors live in the context's store, which streams share, so
// they can be added later.
ssl::context client_tls_context() {
  ssl::context context(ssl::context::tls_client);
  context.set_verify_mode(ssl::verify_peer);
  SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
  return context;
}

bool is_ip_address(const std::string& host) {
  boost::system::error_code error;
  (void)asio::ip::make_address(host, error);
  return !error;
}

class BeastConnection final : public WebSocketConnection, public std::enable_shared_from_this<BeastConnection> {
 public:
  BeastConnection(const asio::any_io_executor& executor, std::size_t max_message_bytes)
      : strand_(asio::make_strand(executor)),
        tls_(client_tls_context()),
        ws_(strand_, tls_),
        read_timer_(strand_),
        write_timer_(strand_),
        max_message_bytes_(max_message_bytes) {}

  asio::any_io_executor executor() const override { return strand_; }

  void set_control_frame_handler(std::function<void(FrameKind, std::string)> handler) override {
    control_handler_ = std::move(handler);
  }

  Task<WebSocketRead> read(std::optional<std::chrono::milliseconds> timeout) override {
    const auto self = shared_from_this();
    co_return co_await asio::co_spawn(strand_, self->read_here(timeout), asio::use_awaitable);
  }

  Task<expected<void, std::string>> write_text(std::string text, std::chrono::milliseconds timeout) override {
    const auto self = shared_from_this();
    co_return co_await asio::co_spawn(strand_, self->write_here(std::move(text), timeout), asio::use_awaitable);
  }

  Task<void> close(std::chrono::milliseconds timeout) override {
    const auto self = shared_from_this();
    co_await asio::co_spawn(strand_, self->close_here(timeout), asio::use_awaitable);
  }

  void abort() override {
    asio::dispatch(strand_, [self = shared_from_this()] { self->abort_here(); });
  }

  // On the strand.
  Task<expected<void, std::string>> open_here(WebSocketOptions options) {
    const auto url = parse_wss_url(options.url);
    if (!url) co_return unexpected("invalid signalling URL: " + url.error());

    add_trust_anchors(tls_, options.trust_pem);

    tcp::resolver resolver(strand_);
    const auto [resolve_error, endpoints] = co_await resolver.async_resolve(url->host, url->port, as_result);
    if (resolve_error) co_return unexpected("resolve: " + resolve_error.message());
    const auto [connect_error, endpoint] = co_await beast::get_lowest_layer(ws_).async_connect(endpoints, as_result);
    (void)endpoint;
    if (connect_error) co_return unexpected("connect: " + connect_error.message());
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));

    auto& tls_stream = ws_.next_layer();
    if (!is_ip_address(url->host) && SSL_set_tlsext_host_name(tls_stream.native_handle(), url->host.c_str()) != 1) {
      co_return unexpected(std::string("TLS: server name refused"));
    }
    tls_stream.set_verify_mode(ssl::verify_peer);
    tls_stream.set_verify_callback(ssl::host_name_verification(url->host));
    const auto [tls_error] = co_await tls_stream.async_handshake(ssl::stream_base::client, as_result);
    if (tls_error) {
      if (tls_error.category() == asio::error::get_ssl_category() &&
          ERR_GET_REASON(static_cast<unsigned long>(tls_error.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        // The chain's own error, or none when only the host name check refused the certificate.
        const long chain = SSL_get_verify_result(tls_stream.native_handle());
        report_untrusted_server(options.url, chain != X509_V_OK ? std::string(X509_verify_cert_error_string(chain))
                                                                : "the certificate does not name " + url->host);
      }
      co_return unexpected("TLS: " + tls_error.message());
    }

    // The upgrade request carries nothing beyond what the protocol needs.
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
    ws_.read_message_max(max_message_bytes_);
    ws_.auto_fragment(false);
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::close || !control_handler_) return;
      control_handler_(kind == websocket::frame_type::ping ? FrameKind::ping : FrameKind::pong, std::string(payload));
    });
    const auto [upgrade_error] = co_await ws_.async_handshake(url->host_header, url->target, as_result);
    if (upgrade_error) co_return unexpected("upgrade: " + upgrade_error.message());
    co_return expected<void, std::string>{};
  }

 private:
  Task<WebSocketRead> read_here(std::optional<std::chrono::milliseconds> timeout) {
    WebSocketRead result;
    if (aborted_) {
      result.outcome = WebSocketRead::Outcome::aborted;
      co_return result;
    }
    const std::uint64_t operation = ++read_operation_;
    read_timed_out_ = false;
    if (timeout) {
      read_timer_.expires_after(*timeout);
      read_timer_.async_wait([self = shared_from_this(), operation](const boost::system::error_code& error) {
        if (error || self->read_operation_ != operation || !self->reading_) return;
        self->read_timed_out_ = true;
        self->abort_here();
      });
    }
    beast::flat_buffer buffer;
    reading_ = true;
    const auto [error, bytes] = co_await ws_.async_read(buffer, as_result);
    (void)bytes;
    reading_ = false;
    if (timeout) read_timer_.cancel();

    if (!error) {
      result.outcome = WebSocketRead::Outcome::message;
      result.kind = ws_.got_text() ? FrameKind::text : FrameKind::binary;
      result.payload = beast::buffers_to_string(buffer.data());
    } else if (read_timed_out_) {
      result.outcome = WebSocketRead::Outcome::timed_out;
    } else if (aborted_) {
      result.outcome = WebSocketRead::Outcome::aborted;
    } else if (error == websocket::error::closed) {
      result.outcome = WebSocketRead::Outcome::closed;
      result.kind = FrameKind::close;
      const websocket::close_reason& reason = ws_.reason();
      if (reason.code != websocket::close_code::none) result.close_code = reason.code;
      result.payload = std::string(reason.reason.data(), reason.reason.size());
    } else if (error == asio::error::eof) {
      result.outcome = WebSocketRead::Outcome::ended;
    } else {
      result.outcome = WebSocketRead::Outcome::failed;
      result.error = error.message();
    }
    co_return result;
  }

  // Starts the write time-out of one write or close; the timer closes the connection when the
  // operation is still under way as it fires.
  std::uint64_t arm_write_timer(std::chrono::milliseconds timeout) {
    const std::uint64_t operation = ++write_operation_;
    writing_ = true;
    write_timer_.expires_after(timeout);
    write_timer_.async_wait([self = shared_from_this(), operation](const boost::system::error_code& error) {
      if (error || self->write_operation_ != operation || !self->writing_) return;
      self->abort_here();
    });
    return operation;
  }

  void disarm_write_timer() {
    writing_ = false;
    write_timer_.cancel();
  }

  Task<expected<void, std::string>> write_here(std::string text, std::chrono::milliseconds timeout) {
    if (aborted_) co_return unexpected(std::string("the connection is closed"));
    arm_write_timer(timeout);
    ws_.text(true);
    const auto [error, bytes] = co_await ws_.async_write(asio::buffer(text), as_result);
    (void)bytes;
    disarm_write_timer();
    if (error) co_return unexpected(error.message());
    co_return expected<void, std::string>{};
  }

  Task<void> close_here(std::chrono::milliseconds timeout) {
    if (aborted_) co_return;
    arm_write_timer(timeout);
    // A default close reason has no code: the close frame goes out with an empty payload.
    const auto [error] = co_await ws_.async_close(websocket::close_reason{}, as_result);
    (void)error;
    disarm_write_timer();
  }

  void abort_here() {
    aborted_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  asio::strand<asio::any_io_executor> strand_;
  ssl::context tls_;
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws_;
  asio::steady_timer read_timer_;
  asio::steady_timer write_timer_;
  std::size_t max_message_bytes_;
  std::function<void(FrameKind, std::string)> control_handler_;
  // Strand-only state.
  bool aborted_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool read_timed_out_ = false;
  std::uint64_t read_operation_ = 0;
  std::uint64_t write_operation_ = 0;
};

}  // namespace

Task<expected<std::shared_ptr<WebSocketConnection>, std::string>> open_websocket(boost::asio::any_io_executor executor,
                                                                                  WebSocketOptions options) {
  std::shared_ptr<BeastConnection> connection;
  try {
    connection = std::make_shared<BeastConnection>(executor, options.max_message_bytes);
  } catch (const std::exception& error) {
    co_return unexpected("TLS set-up: " + std::string(error.what()));
  }
  auto opened = co_await asio::co_spawn(connection->executor(), connection->open_here(std::move(options)),
                                        asio::use_awaitable);
  if (!opened) co_return unexpected(std::move(opened).error());
  co_return std::shared_ptr<WebSocketConnection>(std::move(connection));
}

}  // namespace brenvoly
