#pragma once
// A scripted HTTPS server on 127.0.0.1 with an authority of its own, running on its own
// thread. It records every request it receives and answers each as the test's script says.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_client.h"

namespace brenvoly {

struct RecordedRequest {
  std::string method;
  std::string target;
  unsigned version = 0;  // 11 for HTTP/1.1
  std::vector<HttpHeader> headers;
  std::string body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// How the server delivers an answer.
enum class Delivery {
  whole,           // head and body
  reset,           // the connection is reset instead of answering
  no_answer,       // the request is read and never answered
  truncated_body,  // the head announces the whole body, half of it is sent, the connection closes
  stalled_body,    // as truncated_body, but the connection stays open and silent
};

struct ScriptedResponse {
  unsigned status = 200;
  std::vector<HttpHeader> headers{};
  std::string body{};
  std::chrono::milliseconds delay{0};  // before anything is sent
  Delivery delivery = Delivery::whole;
};

class FakeHttpsServer {
 public:
  using Script = std::function<ScriptedResponse(const RecordedRequest&)>;

  FakeHttpsServer();  // answers 200 with an empty body until told otherwise
  FakeHttpsServer(const FakeHttpsServer&) = delete;
  FakeHttpsServer& operator=(const FakeHttpsServer&) = delete;
  ~FakeHttpsServer();

  void answer(ScriptedResponse response);  // to every request
  void answer_with(Script script);         // called on the server thread for every request

  std::uint16_t port() const;
  // "https://<host>:<port><target>"; the certificate is valid for 127.0.0.1 and localhost.
  std::string url(std::string_view target, std::string_view host = "127.0.0.1") const;
  const std::string& authority_pem() const;
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Client options that trust the server's authority, with the product's own time-outs.
HttpClientOptions client_options_trusting(const FakeHttpsServer& server);

}  // namespace brenvoly
