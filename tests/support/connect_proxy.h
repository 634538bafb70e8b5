#pragma once
// A local HTTP proxy that only tunnels (CONNECT) and records where each tunnel led.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brenvoly {

class ConnectProxy {
 public:
  ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;
  ~ConnectProxy();

  std::string url() const;  // "http://127.0.0.1:<port>"
  // The "host:port" of every CONNECT request, in arrival order.
  std::vector<std::string> tunnels() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A port that accepts TCP connections into its backlog but never takes them up, so a TLS
// handshake with it never completes.
class SilentListener {
 public:
  SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener();

  std::uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenvoly
