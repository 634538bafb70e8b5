#include "api/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/transport_error.h"
#include "remote_api/remote_client.h"
#include "support/connect_proxy.h"
#include "support/fake_https_server.h"
#include "support/patience.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"
#include "support/test_certificate_authority.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

// The error a command would report for this outcome, or none when the body arrived whole.
std::optional<AppError> failure_of(expected<HttpResponse, HttpClientError> outcome) {
  if (!outcome) return map_http_client_error(std::move(outcome).error());
  if (!outcome->body) return map_http_client_error(std::move(outcome->body).error());
  return std::nullopt;
}

AppError send_failure(const std::string& url) {
  return AppError::network("network error sending request for url (" + url + ")");
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClient client() { return build_remote_client(client_options_trusting(server)); }

  ScopedProxyEnvironment proxies;
  FakeHttpsServer server;
};

// What reaches the service: method, headers and body, with one client reused between requests
// so that nothing of an earlier request leaks into the next.
struct ShapeCase {
  std::string name;
  HttpRequest request;  // url filled in by the test
  std::string method;
  std::optional<std::string> content_type;
  std::optional<std::string> authorization;
};

class RequestShape : public HttpClientTest {};

TEST_F(RequestShape, EachRequestCarriesExactlyItsOwnMethodHeadersAndBody) {
  const std::vector<ShapeCase> cases{
      {"post_json_with_token",
       {HttpMethod::post, "", "tok-1", {}, HttpBody{"application/json", R"({"a":1})"}},
       "POST",
       "application/json",
       "Bearer tok-1"},
      {"get_without_body", {HttpMethod::get, "", "tok-2", {}, std::nullopt}, "GET", std::nullopt, "Bearer tok-2"},
      {"post_without_body", {HttpMethod::post, "", "tok-3", {}, std::nullopt}, "POST", std::nullopt, "Bearer tok-3"},
      {"delete_with_body",
       {HttpMethod::delete_, "", "tok-4", {}, HttpBody{"application/json", "{}"}},
       "DELETE",
       "application/json",
       "Bearer tok-4"},
      {"form_without_token",
       {HttpMethod::post, "", std::nullopt, {}, HttpBody{"application/x-www-form-urlencoded", "username=a&password=b"}},
       "POST",
       "application/x-www-form-urlencoded",
       std::nullopt},
      {"delete_without_body",
       {HttpMethod::delete_, "", "tok-5", {}, std::nullopt},
       "DELETE",
       std::nullopt,
       "Bearer tok-5"},
  };
  server.answer({200, {{"X-Answer", "yes"}}, "answer body"});
  HttpClient shared = client();
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = c.request;
    request.url = server.url("/api/v1/" + c.name);
    auto outcome = shared.send(request);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(outcome->body.value(), "answer body");
    EXPECT_NE(std::ranges::find(outcome->headers, HttpHeader{"X-Answer", "yes"}), outcome->headers.end());

    const RecordedRequest received = server.requests().back();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.target, "/api/v1/" + c.name);
    EXPECT_EQ(received.version, 11u);
    EXPECT_EQ(received.header("User-Agent"), "Brenvoly-Remote/0.1.0");
    EXPECT_EQ(received.header("Accept-Encoding"), std::nullopt);
    EXPECT_EQ(received.header("Expect"), std::nullopt);
    EXPECT_EQ(received.header("Content-Type"), c.content_type);
    EXPECT_EQ(received.header("Authorization"), c.authorization);
    EXPECT_EQ(received.body, c.request.body ? c.request.body->data : "");
  }
}

// Values that could end a header early, and URLs that are not https URLs, never leave the client.
struct RefusalCase {
  std::string name;
  std::function<void(HttpRequest&)> spoil;
};

class RefusedBeforeSending : public HttpClientTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedBeforeSending, IsABuilderErrorAndNothingIsSent) {
  HttpRequest request{HttpMethod::post, server.url("/api/v1/remote/devices"), "token", {}, std::nullopt};
  GetParam().spoil(request);
  auto outcome = client().send(request);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().failure, HttpFailure::builder);
  EXPECT_EQ(map_http_client_error(outcome.error()), AppError::network("builder error"));
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ControlCharactersAndBadUrls, RefusedBeforeSending,
    ::testing::Values(
        RefusalCase{"token_with_line_feed", [](HttpRequest& r) { r.bearer_token = "abc\ndef"; }},
        RefusalCase{"token_injecting_a_header", [](HttpRequest& r) { r.bearer_token = "abc\r\nX-Injected: 1"; }},
        RefusalCase{"token_with_nul", [](HttpRequest& r) { r.bearer_token = std::string("abc\0def", 7); }},
        RefusalCase{"token_with_delete", [](HttpRequest& r) { r.bearer_token = "abc\x7f"; }},
        RefusalCase{"header_value_with_carriage_return",
                    [](HttpRequest& r) {
                      r.headers = {{"X-Note", "a\rb"}};
                    }},
        RefusalCase{"header_name_with_space",
                    [](HttpRequest& r) {
                      r.headers = {{"X Note", "a"}};
                    }},
        RefusalCase{"content_type_with_line_feed",
                    [](HttpRequest& r) {
                      r.body = HttpBody{"application/json\nX-Injected: 1", "{}"};
                    }},
        RefusalCase{"url_without_scheme", [](HttpRequest& r) { r.url = "not a url"; }},
        RefusalCase{"plain_http_url", [](HttpRequest& r) { r.url = "http://127.0.0.1:1/api/v1"; }},
        RefusalCase{"url_with_space", [](HttpRequest& r) { r.url += " x"; }},
        RefusalCase{"url_with_nul", [](HttpRequest& r) { r.url += std::string("\0/other", 7); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, TokenWithTabAndNonAsciiBytesIsSentUnchanged) {
  const std::string token = "a\tb\xC3\xA9";
  auto outcome = client().send({HttpMethod::get, server.url("/t"), token, {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer " + token);
}

// Only the built-in roots and the anchors handed to the client are trusted.
struct TrustCase {
  std::string name;
  bool trust_other_authority;
  bool point_system_store_at_server_authority;
};

class UntrustedServer : public HttpClientTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(UntrustedServer, IsRefusedAsASendFailure) {
  const TestCertificateAuthority other;
  TempFolder folder;
  ScopedEnv env;
  if (GetParam().point_system_store_at_server_authority) {
    const auto file = folder.path() / "authority.pem";
    std::ofstream(file) << server.authority_pem();
    env.set("SSL_CERT_FILE", file.string()).set("SSL_CERT_DIR", folder.path().string());
  }
  HttpClientOptions options = client_options_trusting(server);
  options.extra_trust_pem = GetParam().trust_other_authority ? other.certificate_pem() : "";
  const std::string url = server.url("/api/v1/remote/devices?name=private");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(failure_of(build_remote_client(options).send({HttpMethod::get, url, "token-42", {}, std::nullopt})),
            send_failure(url));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(server.requests().empty());

  // The user hears of an unreachable service; a developer reads on stderr that it was not trusted.
  const std::string origin = "https://127.0.0.1:" + std::to_string(server.port());
  EXPECT_NE(said.find("warning: TLS verification of " + origin + " failed ("), std::string::npos) << said;
  EXPECT_NE(said.find("Trusted: the built-in roots"), std::string::npos) << said;
  for (const char* hidden : {"/api/v1", "private", "token-42"}) {
    EXPECT_EQ(said.find(hidden), std::string::npos) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Roots, UntrustedServer,
                         ::testing::Values(TrustCase{"no_extra_anchor", false, false},
                                           TrustCase{"another_authority", true, false},
                                           TrustCase{"only_the_system_store_trusts_it", false, true}),
                         [](const auto& info) { return info.param.name; });

// Clients share the parsed roots, yet each one trusts exactly the anchors it was given, also
// when the extra anchor changes from one client to the next and back.
TEST_F(HttpClientTest, EachClientTrustsItsOwnExtraAnchorWhenAnchorsChangeBetweenClients) {
  const TestCertificateAuthority other;
  const std::string url = server.url("/api/v1/remote/devices");
  HttpClientOptions trusting_other = client_options_trusting(server);
  trusting_other.extra_trust_pem = other.certificate_pem();
  const std::vector<std::pair<HttpClientOptions, std::optional<AppError>>> clients{
      {client_options_trusting(server), std::nullopt},
      {trusting_other, send_failure(url)},
      {client_options_trusting(server), std::nullopt},
  };
  for (const auto& [options, failure] : clients) {
    EXPECT_EQ(failure_of(build_remote_client(options).send({HttpMethod::get, url, "t", {}, std::nullopt})), failure);
  }
}

// Failures of the exchange itself; the cases about the exchange bound set a short one.
struct TransportCase {
  std::string name;
  ScriptedResponse script;
  std::optional<std::chrono::milliseconds> exchange_timeout;  // none: the product's
  bool fails_after_head;  // else before the answer's head arrived
};

class TransportFailure : public HttpClientTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TransportFailure, MapsToNetworkOrInvalidResponse) {
  const TransportCase& c = GetParam();
  server.answer(c.script);
  HttpClientOptions options = client_options_trusting(server);
  options.exchange_timeout = c.exchange_timeout.value_or(options.exchange_timeout);
  const std::string url = server.url("/api/v1/remote/passcodes/status");
  ::testing::internal::CaptureStderr();
  auto outcome = build_remote_client(options).send({HttpMethod::post, url, "t", {}, std::nullopt});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("TLS verification"), std::string::npos) << "a trusted server reported as untrusted: " << said;
  if (c.fails_after_head) {
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, c.script.status);
  }
  EXPECT_EQ(failure_of(std::move(outcome)),
            c.fails_after_head ? AppError::invalid_response("error decoding response body") : send_failure(url));
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, TransportFailure,
    ::testing::Values(TransportCase{"reset_instead_of_answer", {.delivery = Delivery::reset}, std::nullopt, false},
                      TransportCase{"never_answers", {.delivery = Delivery::no_answer}, 300ms, false},
                      TransportCase{"body_cut_off",
                                    {.body = "0123456789", .delivery = Delivery::truncated_body},
                                    std::nullopt,
                                    true},
                      TransportCase{"body_stalls_past_the_exchange_bound",
                                    {.body = "0123456789", .delivery = Delivery::stalled_body},
                                    time_out_under_test,
                                    true}),
    [](const auto& info) { return info.param.name; });

// The second request of a client goes out on the connection the first left open, and the
// server resets it without answering. The transport may send a request again on a fresh
// connection then, which must never happen to one that changes state: the server would act
// twice (two connection requests, two session ends).
struct ResetReuseCase {
  std::string name;
  HttpMethod first;
  HttpMethod second;
  std::size_t received;  // requests the server saw in all
  friend void PrintTo(const ResetReuseCase& c, std::ostream* out) { *out << c.name; }
};

class ResetReusedConnection : public HttpClientTest, public ::testing::WithParamInterface<ResetReuseCase> {};

TEST_P(ResetReusedConnection, StateChangingRequestsReachTheServerOnce) {
  const ResetReuseCase& c = GetParam();
  std::atomic<int> seen = 0;
  server.answer_with([&seen](const RecordedRequest&) {
    return ++seen == 2 ? ScriptedResponse{.delivery = Delivery::reset} : ScriptedResponse{.body = "{}"};
  });
  HttpClient shared = client();
  const std::string url = server.url("/api/v1/remote/requests");
  ASSERT_EQ(failure_of(shared.send({c.first, url, "t", {}, std::nullopt})), std::nullopt);
  auto second = shared.send({c.second, url, "t", {}, std::nullopt});
  EXPECT_EQ(server.requests().size(), c.received);
  if (c.received == 2) {
    EXPECT_EQ(failure_of(std::move(second)), send_failure(url));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ResetReusedConnection,
    ::testing::Values(ResetReuseCase{"post_after_post", HttpMethod::post, HttpMethod::post, 2},
                      ResetReuseCase{"post_after_get", HttpMethod::get, HttpMethod::post, 2},
                      ResetReuseCase{"delete_after_post", HttpMethod::post, HttpMethod::delete_, 2},
                      // The control: a read may be sent again, which shows the server really
                      // reset a reused connection.
                      ResetReuseCase{"get_after_get", HttpMethod::get, HttpMethod::get, 3}),
    [](const auto& info) { return info.param.name; });

// Answer bodies are read up to 8 MiB; a longer one is a body that could not be read.
TEST_F(HttpClientTest, BodyOfExactlyTheBoundIsReadWhole) {
  server.answer({.body = std::string(max_response_body_bytes, 'a')});
  auto outcome = client().send({HttpMethod::get, server.url("/api/v1/remote/devices"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->body.has_value());
  EXPECT_EQ(outcome->body->size(), 8u * 1024 * 1024);
}

struct LongBodyCase {
  std::string name;
  unsigned status;
};

class LongBody : public HttpClientTest, public ::testing::WithParamInterface<LongBodyCase> {};

TEST_P(LongBody, IsTheBodyReadErrorWhateverTheStatus) {
  server.answer({.status = GetParam().status, .body = std::string(max_response_body_bytes + 1, 'a')});
  auto outcome = client().send({HttpMethod::get, server.url("/api/v1/remote/devices"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, GetParam().status);
  ASSERT_FALSE(outcome->body.has_value());
  EXPECT_EQ(outcome->body.error().failure, HttpFailure::body);
  EXPECT_EQ(outcome->body.error().detail, "the body is longer than 8388608 bytes");
  EXPECT_EQ(failure_of(std::move(outcome)), AppError::invalid_response("error decoding response body"));
}

INSTANTIATE_TEST_SUITE_P(Statuses, LongBody,
                         ::testing::Values(LongBodyCase{"success", 200}, LongBodyCase{"error", 500}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, ClientReadsTheNextAnswerAfterARefusedLongBody) {
  server.answer_with([](const RecordedRequest& request) {
    if (request.target.ends_with("/long")) return ScriptedResponse{.body = std::string(max_response_body_bytes + 1, 'a')};
    return ScriptedResponse{.body = "short"};
  });
  HttpClient shared = client();
  auto refused = shared.send({HttpMethod::get, server.url("/api/v1/long"), "t", {}, std::nullopt});
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->body.has_value());
  auto next = shared.send({HttpMethod::get, server.url("/api/v1/short"), "t", {}, std::nullopt});
  ASSERT_TRUE(next.has_value());
  ASSERT_TRUE(next->body.has_value());
  EXPECT_EQ(*next->body, "short");
}

TEST_F(HttpClientTest, ConnectBoundDoesNotCoverWaitingForTheAnswer) {
  HttpClientOptions options = client_options_trusting(server);
  options.connect_timeout = time_out_under_test;
  server.answer({.body = "late", .delay = options.connect_timeout + 1s});
  auto outcome = build_remote_client(options).send({HttpMethod::get, server.url("/late"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->body.value(), "late");
}

TEST_F(HttpClientTest, HandshakeThatNeverCompletesEndsAtTheConnectBound) {
  const SilentListener listener;
  HttpClientOptions options = client_options_trusting(server);
  options.connect_timeout = 300ms;
  options.exchange_timeout = 60s;
  const std::string url = "https://127.0.0.1:" + std::to_string(listener.port()) + "/api/v1/remote/devices";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of(build_remote_client(options).send({HttpMethod::get, url, "t", {}, std::nullopt})),
            send_failure(url));
  // Ended by the connect bound, not by the much longer exchange bound.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(HttpClientTest, RefusedConnectionNamesTheUrl) {
  std::string url;
  {
    const FakeHttpsServer gone;
    url = gone.url("/api/v1/auth/login");
  }
  EXPECT_EQ(failure_of(client().send({HttpMethod::post, url, std::nullopt, {}, std::nullopt})), send_failure(url));
}

// Redirects: at most 10 in a row, https only, credentials only to the original host.
class Redirects : public HttpClientTest {
 protected:
  // "/hop/N" redirects to "/hop/N-1"; "/hop/0" answers.
  void serve_redirect_chain() {
    server.answer_with([](const RecordedRequest& request) {
      const int remaining = std::stoi(request.target.substr(std::string("/hop/").size()));
      if (remaining == 0) return ScriptedResponse{.body = "arrived"};
      return ScriptedResponse{.status = 302,
                              .headers = {{"Location", "/hop/" + std::to_string(remaining - 1)}},
                              .body = "moved"};
    });
  }
};

TEST_F(Redirects, TenInARowAreFollowed) {
  serve_redirect_chain();
  auto outcome = client().send({HttpMethod::get, server.url("/hop/10"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->body.value(), "arrived");
}

TEST_F(Redirects, EleventhFailsAsRedirectError) {
  serve_redirect_chain();
  const std::string url = server.url("/hop/11");
  EXPECT_EQ(failure_of(client().send({HttpMethod::get, url, "t", {}, std::nullopt})),
            AppError::network("error following redirect for url (" + url + ")"));
}

TEST_F(Redirects, DowngradeToPlainHttpIsRefused) {
  server.answer({.status = 301, .headers = {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/x"}}});
  const std::string url = server.url("/start");
  EXPECT_EQ(failure_of(client().send({HttpMethod::get, url, "t", {}, std::nullopt})),
            AppError::network("error following redirect for url (" + url + ")"));
  EXPECT_EQ(server.requests().size(), 1u);
}

struct AuthorizationCase {
  std::string name;
  std::string redirect_host;
  bool keeps_authorization;
};

class RedirectAuthorization : public Redirects, public ::testing::WithParamInterface<AuthorizationCase> {};

TEST_P(RedirectAuthorization, TokenGoesOnlyToTheOriginalHost) {
  const std::string target = server.url("/landed", GetParam().redirect_host);
  server.answer_with([target](const RecordedRequest& request) {
    if (request.target == "/landed") return ScriptedResponse{.body = "landed"};
    return ScriptedResponse{.status = 307, .headers = {{"Location", target}}};
  });
  auto outcome = client().send({HttpMethod::get, server.url("/start"), "secret", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret");
  EXPECT_EQ(requests[1].header("Authorization"),
            GetParam().keeps_authorization ? std::optional<std::string>("Bearer secret") : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RedirectAuthorization,
                         ::testing::Values(AuthorizationCase{"same_host", "127.0.0.1", true},
                                           AuthorizationCase{"other_host", "localhost", false}),
                         [](const auto& info) { return info.param.name; });

// Proxies come from the environment, for both clients alike.
struct ProxyCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> variables;  // "<proxy>" stands for the proxy's URL
  bool through_proxy;
};

using ClientBuilder = HttpClient (*)(HttpClientOptions);

class Proxies : public HttpClientTest, public ::testing::WithParamInterface<std::tuple<ProxyCase, ClientBuilder>> {
 protected:
  ConnectProxy proxy;
};

TEST_P(Proxies, TunnelOnlyWhenTheVariablesSaySo) {
  const auto& [c, build] = GetParam();
  for (const auto& [name, value] : c.variables) proxies.set(name, value == "<proxy>" ? proxy.url() : value);
  server.answer({.body = "through"});
  auto outcome =
      build(client_options_trusting(server)).send({HttpMethod::get, server.url("/p"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->body.value(), "through");
  const std::vector<std::string> expected_tunnels =
      c.through_proxy ? std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())}
                      : std::vector<std::string>{};
  EXPECT_EQ(proxy.tunnels(), expected_tunnels);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, Proxies,
    ::testing::Combine(
        ::testing::Values(
            ProxyCase{"none", {}, false}, ProxyCase{"HTTPS_PROXY", {{"HTTPS_PROXY", "<proxy>"}}, true},
            ProxyCase{"https_proxy", {{"https_proxy", "<proxy>"}}, true},
            ProxyCase{"ALL_PROXY", {{"ALL_PROXY", "<proxy>"}}, true},
            ProxyCase{"all_proxy", {{"all_proxy", "<proxy>"}}, true},
            ProxyCase{"HTTP_PROXY_is_for_http_only", {{"HTTP_PROXY", "<proxy>"}}, false},
            ProxyCase{"http_proxy_is_for_http_only", {{"http_proxy", "<proxy>"}}, false},
            ProxyCase{"NO_PROXY_bypasses", {{"HTTPS_PROXY", "<proxy>"}, {"NO_PROXY", "127.0.0.1"}}, false},
            ProxyCase{"no_proxy_bypasses", {{"ALL_PROXY", "<proxy>"}, {"no_proxy", "127.0.0.1"}}, false},
            ProxyCase{
                "NO_PROXY_for_another_host", {{"HTTPS_PROXY", "<proxy>"}, {"NO_PROXY", "example.invalid"}}, true}),
        ::testing::Values(&build_api_client, &build_remote_client)),
    [](const auto& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) == &build_api_client ? "_api" : "_remote");
    });

}  // namespace
}  // namespace brenvoly
