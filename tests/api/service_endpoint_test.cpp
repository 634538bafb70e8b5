#include "api/service_endpoint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "lib/build_config.h"
#include "signaling/signaling_endpoint.h"
#include "support/fake_https_server.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"
#include "support/test_certificate_authority.h"

namespace brenvoly {
namespace {

const std::string build_api(build::api_base_url);
const std::string build_signaling = signaling_url_for_api_base(build_api);

// The configured endpoint, read under these variables, with what it wrote to standard error.
struct Configured {
  ServiceEndpoint endpoint;
  std::string warnings;
};

class EnvironmentEndpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!build::environment_endpoint) GTEST_SKIP() << "this build ignores the environment";
    env.unset("BRENVOLY_SERVICE_ORIGIN").unset("BRENVOLY_SERVICE_CA_FILE");
  }
  void TearDown() override { override_service_endpoint(std::nullopt); }

  static Configured configure() {
    ::testing::internal::CaptureStderr();
    ServiceEndpoint endpoint = configured_service_endpoint();
    return {std::move(endpoint), ::testing::internal::GetCapturedStderr()};
  }

  ScopedEnv env;
};

// What the HTTP clients and the signalling socket use for an origin text; a text that is not
// an https origin leaves the build's in place and says so.
struct OriginCase {
  std::string name;
  std::optional<std::string> origin;
  std::string api_base_url;
  std::string signaling_url;
  bool warns;
};

class OriginFromEnvironment : public EnvironmentEndpoint, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginFromEnvironment, ReachesHttpClientsAndSignalling) {
  const OriginCase& c = GetParam();
  if (c.origin) env.set("BRENVOLY_SERVICE_ORIGIN", *c.origin);
  const Configured configured = configure();
  override_service_endpoint(configured.endpoint);
  EXPECT_EQ(service_endpoint().api_base_url, c.api_base_url);
  EXPECT_EQ(signaling_endpoint().url, c.signaling_url);
  if (c.warns) {
    EXPECT_NE(configured.warnings.find("BRENVOLY_SERVICE_ORIGIN \"" + *c.origin + "\" is not used"), std::string::npos)
        << configured.warnings;
  } else {
    EXPECT_EQ(configured.warnings, "");
  }
}

OriginCase kept(std::string name, std::string origin) {
  return {std::move(name), std::move(origin), build_api, build_signaling, true};
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OriginFromEnvironment,
    ::testing::Values(
        OriginCase{"unset", std::nullopt, build_api, build_signaling, false},
        OriginCase{"host", "https://stand-in.test", "https://stand-in.test/api/v1",
                   "wss://stand-in.test/api/v1/remote/signaling", false},
        OriginCase{"address_and_port", "https://10.20.0.2:9443", "https://10.20.0.2:9443/api/v1",
                   "wss://10.20.0.2:9443/api/v1/remote/signaling", false},
        OriginCase{"ipv6_and_port", "https://[fd00::2]:9443", "https://[fd00::2]:9443/api/v1",
                   "wss://[fd00::2]:9443/api/v1/remote/signaling", false},
        kept("plain_http", "http://10.20.0.2:9443"), kept("with_path", "https://10.20.0.2:9443/api/v1"),
        kept("trailing_slash", "https://10.20.0.2/"), kept("with_query", "https://10.20.0.2?x=1"),
        kept("with_user", "https://me@10.20.0.2"), kept("empty", ""), kept("no_host", "https://"),
        kept("port_without_host", "https://:9443"), kept("empty_port", "https://10.20.0.2:"),
        kept("port_zero", "https://10.20.0.2:0"), kept("port_too_large", "https://10.20.0.2:65536"),
        kept("port_not_a_number", "https://10.20.0.2:https"), kept("space_in_host", "https://10.20.0.2 x"),
        kept("unclosed_bracket", "https://[fd00::2"), kept("garbage", "not an origin")),
    [](const auto& info) { return info.param.name; });

TEST_F(EnvironmentEndpoint, TestOverrideWinsOverTheEnvironment) {
  env.set("BRENVOLY_SERVICE_ORIGIN", "https://10.20.0.2:9443");
  override_service_endpoint(ServiceEndpoint{"https://127.0.0.1:1/api/v1", {}});
  EXPECT_EQ(service_endpoint().api_base_url, "https://127.0.0.1:1/api/v1");
}

// A request to the stand-in named by the environment passes verification only when the
// environment also names the stand-in's authority; that anchor reaches the signalling socket.
struct AnchorCase {
  std::string name;
  enum class File { unset, server_authority, other_authority, missing } file;
  bool succeeds;
  bool warns;
};

class AnchorFromEnvironment : public EnvironmentEndpoint, public ::testing::WithParamInterface<AnchorCase> {
 protected:
  ScopedProxyEnvironment proxies;
  FakeHttpsServer server;
  TempFolder folder;
};

TEST_P(AnchorFromEnvironment, IsTrustedBesidesTheBuiltInRoots) {
  const AnchorCase& c = GetParam();
  const auto file = folder.path() / "ca.cert.pem";
  if (c.file == AnchorCase::File::server_authority) std::ofstream(file) << server.authority_pem();
  if (c.file == AnchorCase::File::other_authority) std::ofstream(file) << TestCertificateAuthority().certificate_pem();
  if (c.file != AnchorCase::File::unset) env.set("BRENVOLY_SERVICE_CA_FILE", file.string());
  env.set("BRENVOLY_SERVICE_ORIGIN", "https://127.0.0.1:" + std::to_string(server.port()));

  const Configured configured = configure();
  const std::string url = configured.endpoint.api_base_url + "/accounts/me";
  const auto outcome = build_api_client(configured.endpoint.client_options)
                           .send({HttpMethod::get, url, std::nullopt, {}, std::nullopt});

  EXPECT_EQ(outcome.has_value(), c.succeeds);
  EXPECT_EQ(server.requests().size(), c.succeeds ? 1U : 0U);
  if (c.succeeds) {
    EXPECT_EQ(server.requests().at(0).target, "/api/v1/accounts/me");
  }
  EXPECT_EQ(configured.warnings.find("BRENVOLY_SERVICE_CA_FILE") != std::string::npos, c.warns)
      << configured.warnings;
  override_service_endpoint(configured.endpoint);
  EXPECT_EQ(signaling_endpoint().extra_trust_pem, configured.endpoint.client_options.extra_trust_pem);
}

INSTANTIATE_TEST_SUITE_P(Files, AnchorFromEnvironment,
                         ::testing::Values(AnchorCase{"unset", AnchorCase::File::unset, false, false},
                                           AnchorCase{"server_authority", AnchorCase::File::server_authority,
                                                      true, false},
                                           AnchorCase{"other_authority", AnchorCase::File::other_authority,
                                                      false, false},
                                           AnchorCase{"missing_file", AnchorCase::File::missing, false, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
