#include "support/fake_https_server.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <mutex>
#include <thread>

#include "support/test_certificate_authority.h"

namespace brenvoly {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr auto checked = asio::as_tuple(asio::use_awaitable);

RecordedRequest record(const http::request<http::string_body>& request) {
  RecordedRequest recorded{
      std::string(request.method_string()), std::string(request.target()), request.version(), {}, request.body()};
  for (const auto& field : request) {
    recorded.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  }
  return recorded;
}

http::response<http::string_body> make_response(const ScriptedResponse& scripted, bool keep_alive) {
  http::response<http::string_body> response;
  response.result(scripted.status);
  response.version(11);
  for (const HttpHeader& header : scripted.headers) response.insert(header.name, header.value);
  response.body() = scripted.body;
  response.prepare_payload();
  response.keep_alive(keep_alive);
  return response;
}

asio::awaitable<void> wait_until_stopped() {
  asio::steady_timer forever(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
  co_await forever.async_wait(checked);
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const auto found =
      std::ranges::find_if(headers, [name](const HttpHeader& header) { return beast::iequals(header.name, name); });
  if (found == headers.end()) return std::nullopt;
  return found->value;
}

struct FakeHttpsServer::Impl {
  TestCertificateAuthority authority;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  asio::io_context io;
  tcp::acceptor acceptor{io};
  mutable std::mutex mutex;
  Script script = [](const RecordedRequest&) { return ScriptedResponse{}; };
  std::vector<RecordedRequest> recorded;
  std::uint16_t port = 0;
  std::thread thread;

  Impl() {
    const TlsIdentity identity = authority.issue_server_identity();
    tls.use_certificate_chain(asio::buffer(identity.certificate_pem));
    tls.use_private_key(asio::buffer(identity.private_key_pem), asio::ssl::context::pem);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    asio::co_spawn(io, accept_connections(), asio::detached);
    thread = std::thread([this] { io.run(); });
  }

  // Connections still open (silent or stalled ones) are dropped with the io_context.
  ~Impl() {
    io.stop();
    thread.join();
  }

  ScriptedResponse respond_to(const RecordedRequest& request) {
    const std::lock_guard lock(mutex);
    recorded.push_back(request);
    return script(request);
  }

  asio::awaitable<void> accept_connections() {
    for (;;) {
      auto [error, socket] = co_await acceptor.async_accept(checked);
      if (error) co_return;
      asio::co_spawn(io, serve(TlsStream(std::move(socket), tls)), asio::detached);
    }
  }

  asio::awaitable<void> serve(TlsStream stream) {
    if (auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::server, checked); error) co_return;
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> request;
      if (auto [error, size] = co_await http::async_read(stream, buffer, request, checked); error) co_return;
      const ScriptedResponse scripted = respond_to(record(request));
      if (scripted.delay.count() > 0) {
        asio::steady_timer timer(io, scripted.delay);
        co_await timer.async_wait(checked);
      }
      if (!co_await deliver(stream, scripted, request.keep_alive())) co_return;
    }
  }

  // False when the connection is finished with.
  asio::awaitable<bool> deliver(TlsStream& stream, const ScriptedResponse& scripted, bool keep_alive) {
    auto& socket = beast::get_lowest_layer(stream).socket();
    switch (scripted.delivery) {
      case Delivery::whole: {
        auto response = make_response(scripted, keep_alive);
        if (auto [error, size] = co_await http::async_write(stream, response, checked); error) co_return false;
        if (keep_alive) co_return true;
        co_await stream.async_shutdown(checked);
        co_return false;
      }
      case Delivery::reset:
        socket.set_option(asio::socket_base::linger(true, 0));
        socket.close();
        co_return false;
      case Delivery::no_answer:
        co_await wait_until_stopped();
        co_return false;
      case Delivery::truncated_body:
      case Delivery::stalled_body: {
        auto response = make_response(scripted, keep_alive);
        http::response_serializer<http::string_body> head(response);
        if (auto [error, size] = co_await http::async_write_header(stream, head, checked); error) co_return false;
        const auto half = asio::buffer(scripted.body.data(), scripted.body.size() / 2);
        if (auto [error, size] = co_await asio::async_write(stream, half, checked); error) co_return false;
        if (scripted.delivery == Delivery::stalled_body) co_await wait_until_stopped();
        socket.close();
        co_return false;
      }
    }
    co_return false;
  }
};

FakeHttpsServer::FakeHttpsServer() : impl_(std::make_unique<Impl>()) {}
FakeHttpsServer::~FakeHttpsServer() = default;

void FakeHttpsServer::answer(ScriptedResponse response) {
  answer_with([response = std::move(response)](const RecordedRequest&) { return response; });
}

void FakeHttpsServer::answer_with(Script script) {
  const std::lock_guard lock(impl_->mutex);
  impl_->script = std::move(script);
}

std::uint16_t FakeHttpsServer::port() const { return impl_->port; }

std::string FakeHttpsServer::url(std::string_view target, std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(port()) + std::string(target);
}

const std::string& FakeHttpsServer::authority_pem() const { return impl_->authority.certificate_pem(); }

std::vector<RecordedRequest> FakeHttpsServer::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

HttpClientOptions client_options_trusting(const FakeHttpsServer& server) {
  HttpClientOptions options;
  options.extra_trust_pem = server.authority_pem();
  return options;
}

}  // namespace brenvoly
