#pragma once
// A scripted WebSocket-over-TLS server on 127.0.0.1 with an authority of its own, for the
// signalling client's tests. Nothing runs on its own: the test thread drives every connection
// through calls on a FakeWebSocketPeer (each call runs the server's I/O until it is done or its
// time runs out), so a test decides exactly when the server reads, writes, closes or stalls.
// Boost.Beast stays inside fake_websocket_server.cpp.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_client.h"
#include "support/patience.h"

namespace brenvoly {

struct FakeFrame {
  enum class Kind { text, binary, close };
  Kind kind = Kind::text;
  std::string payload;                  // a message's bytes, or a close frame's reason
  std::optional<std::uint16_t> close_code;  // a close frame's code, none when it carried none
};

class FakeWebSocketServer;

// One upgraded connection.
class FakeWebSocketPeer {
 public:
  ~FakeWebSocketPeer();  // drops the TCP connection
  FakeWebSocketPeer(const FakeWebSocketPeer&) = delete;
  FakeWebSocketPeer& operator=(const FakeWebSocketPeer&) = delete;

  // The upgrade request's headers as the client sent them.
  const std::vector<HttpHeader>& upgrade_headers() const;
  std::string upgrade_target() const;

  // The next message or close frame from the client; none when nothing came in time or the
  // connection has ended.
  std::optional<FakeFrame> next_frame(std::chrono::milliseconds timeout = patience);
  // Every message that arrives within `window`, in order.
  std::vector<FakeFrame> frames_within(std::chrono::milliseconds window);

  // Each false when the write did not finish in time or failed.
  bool send_text(std::string_view text, std::chrono::milliseconds timeout = patience);
  bool send_binary(std::string_view bytes, std::chrono::milliseconds timeout = patience);
  bool send_ping(std::string_view payload);
  bool send_pong(std::string_view payload);
  // A close frame (none: without a code) and the closing handshake, then the connection ends.
  bool send_close(std::optional<std::uint16_t> code, std::string_view reason);
  // The TLS close-notify and the end of the TCP stream, without a close frame.
  void end_stream();
  // The TCP connection goes at once, without TLS or WebSocket goodbyes.
  void drop();
  // From now on nothing more is read, so what the client writes piles up until it stalls
  // (the server's receive buffer is kept small).
  void stop_reading();
  // True once the client has closed or dropped the connection (runs the I/O for up to `timeout`).
  bool wait_until_closed(std::chrono::milliseconds timeout);

 private:
  friend class FakeWebSocketServer;
  struct Impl;
  explicit FakeWebSocketPeer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class FakeWebSocketServer {
 public:
  FakeWebSocketServer();
  ~FakeWebSocketServer();
  FakeWebSocketServer(const FakeWebSocketServer&) = delete;
  FakeWebSocketServer& operator=(const FakeWebSocketServer&) = delete;

  std::uint16_t port() const;
  // "wss://127.0.0.1:<port><path>"
  std::string url(std::string_view path = "/api/v1/remote/signaling") const;
  const std::string& authority_pem() const;

  // The next client that completes TLS and the WebSocket upgrade; none when none did in time.
  std::unique_ptr<FakeWebSocketPeer> accept(std::chrono::milliseconds timeout = patience);
  // Connections whose upgrade the server took so far.
  std::size_t accepted() const;

 private:
  friend class FakeWebSocketPeer;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace brenvoly
