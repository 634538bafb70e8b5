#include "support/connect_proxy.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <istream>
#include <mutex>
#include <thread>
#include <vector>

namespace brenvoly {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr auto checked = asio::as_tuple(asio::use_awaitable);

tcp::endpoint loopback_any_port() { return {asio::ip::make_address("127.0.0.1"), 0}; }

// Copies one direction until it ends, then ends the other side's sending too.
asio::awaitable<void> relay(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
  std::vector<char> chunk(16 * 1024);
  for (;;) {
    auto [read_error, size] = co_await from->async_read_some(asio::buffer(chunk), checked);
    if (read_error) break;
    if (auto [write_error, written] = co_await asio::async_write(*to, asio::buffer(chunk, size), checked);
        write_error) {
      break;
    }
  }
  boost::system::error_code ignored;
  to->shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace

struct ConnectProxy::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io, loopback_any_port()};
  std::uint16_t port = acceptor.local_endpoint().port();
  mutable std::mutex mutex;
  std::vector<std::string> tunnels;
  std::thread thread;

  Impl() {
    asio::co_spawn(io, accept_connections(), asio::detached);
    thread = std::thread([this] { io.run(); });
  }
  ~Impl() {
    io.stop();
    thread.join();
  }

  asio::awaitable<void> accept_connections() {
    for (;;) {
      auto [error, socket] = co_await acceptor.async_accept(checked);
      if (error) co_return;
      asio::co_spawn(io, tunnel(std::make_shared<tcp::socket>(std::move(socket))), asio::detached);
    }
  }

  asio::awaitable<void> tunnel(std::shared_ptr<tcp::socket> client) {
    asio::streambuf head;
    if (auto [error, size] = co_await asio::async_read_until(*client, head, "\r\n\r\n", checked); error) co_return;
    std::istream lines(&head);
    std::string method, target;
    lines >> method >> target;
    if (method != "CONNECT") co_return;
    {
      const std::lock_guard lock(mutex);
      tunnels.push_back(target);
    }
    const auto colon = target.rfind(':');
    tcp::resolver resolver(io);
    auto [resolve_error, endpoints] =
        co_await resolver.async_resolve(target.substr(0, colon), target.substr(colon + 1), checked);
    if (resolve_error) co_return;
    auto upstream = std::make_shared<tcp::socket>(io);
    if (auto [error, endpoint] = co_await asio::async_connect(*upstream, endpoints, checked); error) co_return;
    constexpr std::string_view established = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (auto [error, size] = co_await asio::async_write(*client, asio::buffer(established), checked); error) co_return;
    asio::co_spawn(io, relay(client, upstream), asio::detached);
    asio::co_spawn(io, relay(upstream, client), asio::detached);
  }
};

ConnectProxy::ConnectProxy() : impl_(std::make_unique<Impl>()) {}
ConnectProxy::~ConnectProxy() = default;

std::string ConnectProxy::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::vector<std::string> ConnectProxy::tunnels() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->tunnels;
}

struct SilentListener::Impl {
  asio::io_context io;  // never run: nothing is ever accepted
  tcp::acceptor acceptor{io, loopback_any_port()};
};

SilentListener::SilentListener() : impl_(std::make_unique<Impl>()) {}
SilentListener::~SilentListener() = default;

std::uint16_t SilentListener::port() const { return impl_->acceptor.local_endpoint().port(); }

}  // namespace brenvoly
