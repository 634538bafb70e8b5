// The test support's only Boost.Beast WebSocket translation unit.
#include "support/fake_websocket_server.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <functional>
#include <thread>

#include "support/test_certificate_authority.h"

namespace brenvoly {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using WebSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

constexpr auto checked = asio::as_tuple(asio::use_awaitable);

}  // namespace

struct FakeWebSocketServer::Impl {
  TestCertificateAuthority authority;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::size_t accepted = 0;

  Impl() {
    const TlsIdentity identity = authority.issue_server_identity();
    tls.use_certificate_chain(asio::buffer(identity.certificate_pem));
    tls.use_private_key(asio::buffer(identity.private_key_pem), asio::ssl::context::pem);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    // Accepted sockets inherit it: a peer that stops reading stalls the client soon.
    acceptor.set_option(asio::socket_base::receive_buffer_size(4096));
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
  }

  // Runs the I/O until `done` or the time is up; true when done.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      const auto now = Clock::now();
      if (now >= deadline) return false;
      io.restart();
      if (io.run_one_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(20))) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }
};

struct FakeWebSocketPeer::Impl {
  Impl(std::shared_ptr<FakeWebSocketServer::Impl> server, tcp::socket socket)
      : server(std::move(server)), ws(std::move(socket), this->server->tls) {}

  std::shared_ptr<FakeWebSocketServer::Impl> server;
  WebSocket ws;
  std::vector<HttpHeader> headers;
  std::string target;
  std::deque<FakeFrame> frames;
  bool reading_started = false;
  bool keep_reading = true;
  bool ended = false;  // the read side has finished

  template <class Operation>
  bool run(Operation operation, std::chrono::milliseconds timeout) {
    auto finished = std::make_shared<bool>(false);
    auto succeeded = std::make_shared<bool>(false);
    asio::co_spawn(server->io, operation(), [finished, succeeded](std::exception_ptr, bool ok) {
      *finished = true;
      *succeeded = ok;
    });
    server->run_until([&] { return *finished; }, timeout);
    return *finished && *succeeded;
  }

  asio::awaitable<bool> upgrade() {
    if (auto [error] = co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server, checked); error) {
      co_return false;
    }
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    if (auto [error, size] = co_await http::async_read(ws.next_layer(), buffer, request, checked); error) {
      co_return false;
    }
    for (const auto& field : request) {
      headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    target = std::string(request.target());
    ws.read_message_max(64 * 1024 * 1024);
    if (auto [error] = co_await ws.async_accept(request, checked); error) co_return false;
    co_return true;
  }

  asio::awaitable<void> read_loop() {
    for (;;) {
      beast::flat_buffer buffer;
      auto [error, size] = co_await ws.async_read(buffer, checked);
      if (error == websocket::error::closed) {
        FakeFrame frame{FakeFrame::Kind::close, std::string(ws.reason().reason.data(), ws.reason().reason.size()), std::nullopt};
        if (ws.reason().code != websocket::close_code::none) frame.close_code = ws.reason().code;
        frames.push_back(std::move(frame));
      }
      if (error) break;
      frames.push_back(
          {ws.got_text() ? FakeFrame::Kind::text : FakeFrame::Kind::binary, beast::buffers_to_string(buffer.data()), {}});
      if (!keep_reading) co_return;
    }
    ended = true;
  }

  void start_reading() {
    if (reading_started) return;
    reading_started = true;
    asio::co_spawn(server->io, read_loop(), asio::detached);
  }

  // The operations below are member coroutines whose arguments live in their own frames: one
  // that outlives its run (a write to a client that stopped reading) refers to nothing of the
  // caller's.
  asio::awaitable<bool> write_op(bool text, std::string data) {
    ws.text(text);
    auto [error, size] = co_await ws.async_write(asio::buffer(data), checked);
    co_return !error;
  }

  asio::awaitable<bool> ping_op(bool ping, std::string payload) {
    const websocket::ping_data data(payload);
    if (ping) {
      auto [error] = co_await ws.async_ping(data, checked);
      co_return !error;
    }
    auto [error] = co_await ws.async_pong(data, checked);
    co_return !error;
  }

  asio::awaitable<bool> close_op(websocket::close_reason reason) {
    auto [error] = co_await ws.async_close(reason, checked);
    co_return !error;
  }

  asio::awaitable<bool> shutdown_op() {
    auto [error] = co_await ws.next_layer().async_shutdown(checked);
    co_return !error;
  }

  bool write(bool text, std::string_view bytes, std::chrono::milliseconds timeout) {
    return run([this, text, data = std::string(bytes)] { return write_op(text, data); }, timeout);
  }

  void drop() {
    boost::system::error_code ignored;
    auto& socket = beast::get_lowest_layer(ws).socket();
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
};

FakeWebSocketPeer::FakeWebSocketPeer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FakeWebSocketPeer::~FakeWebSocketPeer() {
  drop();
  // Let the operations that the drop ended finish before the stream goes.
  impl_->server->run_until([] { return false; }, std::chrono::milliseconds(20));
}

const std::vector<HttpHeader>& FakeWebSocketPeer::upgrade_headers() const { return impl_->headers; }

std::string FakeWebSocketPeer::upgrade_target() const { return impl_->target; }

std::optional<FakeFrame> FakeWebSocketPeer::next_frame(std::chrono::milliseconds timeout) {
  impl_->start_reading();
  impl_->server->run_until([&] { return !impl_->frames.empty() || impl_->ended; }, timeout);
  if (impl_->frames.empty()) return std::nullopt;
  FakeFrame frame = std::move(impl_->frames.front());
  impl_->frames.pop_front();
  return frame;
}

std::vector<FakeFrame> FakeWebSocketPeer::frames_within(std::chrono::milliseconds window) {
  impl_->start_reading();
  impl_->server->run_until([&] { return impl_->ended; }, window);
  std::vector<FakeFrame> frames(impl_->frames.begin(), impl_->frames.end());
  impl_->frames.clear();
  return frames;
}

bool FakeWebSocketPeer::send_text(std::string_view text, std::chrono::milliseconds timeout) {
  return impl_->write(true, text, timeout);
}

bool FakeWebSocketPeer::send_binary(std::string_view bytes, std::chrono::milliseconds timeout) {
  return impl_->write(false, bytes, timeout);
}

bool FakeWebSocketPeer::send_ping(std::string_view payload) {
  return impl_->run([this, data = std::string(payload)] { return impl_->ping_op(true, data); }, patience);
}

bool FakeWebSocketPeer::send_pong(std::string_view payload) {
  return impl_->run([this, data = std::string(payload)] { return impl_->ping_op(false, data); }, patience);
}

bool FakeWebSocketPeer::send_close(std::optional<std::uint16_t> code, std::string_view reason) {
  websocket::close_reason close;
  if (code) {
    close.code = *code;
    close.reason.assign(reason.data(), reason.size());
  }
  return impl_->run([this, close] { return impl_->close_op(close); }, patience);
}

void FakeWebSocketPeer::end_stream() {
  impl_->run([this] { return impl_->shutdown_op(); }, std::chrono::seconds(2));
  drop();
}

void FakeWebSocketPeer::drop() { impl_->drop(); }

void FakeWebSocketPeer::stop_reading() { impl_->keep_reading = false; }

bool FakeWebSocketPeer::wait_until_closed(std::chrono::milliseconds timeout) {
  impl_->start_reading();
  return impl_->server->run_until([&] { return impl_->ended; }, timeout);
}

FakeWebSocketServer::FakeWebSocketServer() : impl_(std::make_shared<Impl>()) {}

FakeWebSocketServer::~FakeWebSocketServer() {
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
}

std::uint16_t FakeWebSocketServer::port() const { return impl_->port; }

std::string FakeWebSocketServer::url(std::string_view path) const {
  return "wss://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

const std::string& FakeWebSocketServer::authority_pem() const { return impl_->authority.certificate_pem(); }

std::size_t FakeWebSocketServer::accepted() const { return impl_->accepted; }

std::unique_ptr<FakeWebSocketPeer> FakeWebSocketServer::accept(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::optional<tcp::socket> accepted_socket;
  bool finished = false;
  impl_->acceptor.async_accept([&](const boost::system::error_code& error, tcp::socket socket) {
    finished = true;
    if (!error) accepted_socket.emplace(std::move(socket));
  });
  if (!impl_->run_until([&] { return finished; }, timeout)) {
    impl_->acceptor.cancel();
    impl_->run_until([&] { return finished; }, std::chrono::seconds(1));
    return nullptr;
  }
  if (!accepted_socket) return nullptr;
  auto peer_impl = std::make_unique<FakeWebSocketPeer::Impl>(impl_, std::move(*accepted_socket));
  auto* raw = peer_impl.get();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (!raw->run([raw] { return raw->upgrade(); }, std::max(left, std::chrono::milliseconds(1000)))) {
    // Let the unfinished upgrade end before its stream goes.
    raw->drop();
    impl_->run_until([] { return false; }, std::chrono::milliseconds(50));
    return nullptr;
  }
  ++impl_->accepted;
  return std::unique_ptr<FakeWebSocketPeer>(new FakeWebSocketPeer(std::move(peer_impl)));
}

}  // namespace brenvoly
