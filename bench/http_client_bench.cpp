// One remote command's HTTPS exchange with a service on loopback, split into its parts: making
// the client, the first request (TCP connection, TLS handshake with the trusted roots, the
// exchange) and a second request on the connection left open (the exchange alone), beside
// parsing the built-in roots, which every connection used to pay. Each command makes a new
// client and connection, so the first request is what a command costs; the difference between
// the two requests is the connection's set-up.

#include <benchmark/benchmark.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <chrono>
#include <string>

#include "api/trust_anchors.h"
#include "remote_api/remote_client.h"
#include "support/fake_https_server.h"
#include "timed.h"

namespace brenvoly {
namespace {

int parse_roots(const std::string& pem) {
  BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  int count = 0;
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    X509_free(certificate);
    ++count;
  }
  ERR_clear_error();
  BIO_free(input);
  return count;
}

void CommandExchangeParts(benchmark::State& state) {
  FakeHttpsServer server;
  server.answer({200, {{"Content-Type", "application/json"}}, R"({"devices":[]})"});
  const HttpClientOptions options = client_options_trusting(server);
  const HttpRequest request{HttpMethod::get, server.url("/api/v1/remote/devices"), "token", {}, std::nullopt};
  const std::string roots = trusted_roots_pem(options.extra_trust_pem);

  std::chrono::duration<double, std::milli> client_ms{}, first_ms{}, open_ms{}, parse_ms{};
  for (auto _ : state) {
    HttpClient client = timed(client_ms, [&] { return build_remote_client(options); });
    if (!timed(first_ms, [&] { return client.send(request); })) return state.SkipWithError("first request failed");
    if (!timed(open_ms, [&] { return client.send(request); })) return state.SkipWithError("second request failed");
    benchmark::DoNotOptimize(timed(parse_ms, [&] { return parse_roots(roots); }));
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["new_client_ms"] = client_ms.count() / rounds;
  state.counters["first_request_ms"] = first_ms.count() / rounds;
  state.counters["open_connection_request_ms"] = open_ms.count() / rounds;
  state.counters["roots_parse_ms"] = parse_ms.count() / rounds;
  state.counters["set_up_share"] = (first_ms - open_ms).count() / (client_ms + first_ms).count();
}
BENCHMARK(CommandExchangeParts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace brenvoly
