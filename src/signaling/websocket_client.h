#pragma once
// The signalling WebSocket client: a direct TCP connection (no proxy), TLS that trusts only the
// given anchors, and the standard upgrade request with no extra header. Boost.Beast stays
// inside websocket_client.cpp; nothing else in the build includes it.
//
// Every operation may be called from any task: it runs on the connection's own strand, so the
// pump's reading task and its writing task may use the connection at the same time (one read
// and one write or close at a time).

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/expected.h"
#include "lib/runtime.h"

namespace brenvoly {

struct WebSocketOptions {
  std::string url;        // wss://host[:port]/path
  std::string trust_pem;  // every trusted anchor; the system's store is never used
  std::size_t max_message_bytes = 0;  // a larger incoming message fails the read
};

enum class FrameKind { text, binary, ping, pong, close };

struct WebSocketRead {
  enum class Outcome {
    message,    // a text or binary message; `kind` and `payload` hold it
    closed,     // the peer's close frame; `close_code` (none when it carried none) and `payload` (its reason)
    ended,      // the stream ended cleanly without a close frame
    failed,     // an input/output or protocol error (an oversized message included); `error` says which
    timed_out,  // the read's own time-out passed; the connection was closed
    aborted,    // the connection was closed from this side
  };
  Outcome outcome = Outcome::failed;
  FrameKind kind = FrameKind::text;
  std::string payload;
  std::optional<std::uint16_t> close_code;
  std::string error;
};

class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;

  // The connection's strand.
  virtual boost::asio::any_io_executor executor() const = 0;

  // Called on the strand, during a read, for every ping and pong frame that arrives (pings are
  // answered by the client itself). Without a handler they are skipped.
  virtual void set_control_frame_handler(std::function<void(FrameKind kind, std::string payload)> handler) = 0;

  // The next message, the peer's close, or the end. With a time-out, the connection is closed
  // when it passes and timed_out is answered.
  virtual Task<WebSocketRead> read(std::optional<std::chrono::milliseconds> timeout) = 0;

  // One text frame, flushed. A write that does not finish in `timeout` closes the connection.
  virtual Task<expected<void, std::string>> write_text(std::string text, std::chrono::milliseconds timeout) = 0;

  // Writes a close frame without a status code and waits at most `timeout` for the closing
  // handshake; failures are ignored.
  virtual Task<void> close(std::chrono::milliseconds timeout) = 0;

  // Closes the TCP connection at once; operations under way fail (a read answers aborted).
  virtual void abort() = 0;
};

// Connects on a new strand of `executor`. The error text describes the failure for tests; the
// signalling start answers its own fixed text.
Task<expected<std::shared_ptr<WebSocketConnection>, std::string>> open_websocket(boost::asio::any_io_executor executor,
                                                                                  WebSocketOptions options);

}  // namespace brenvoly
