#include <gtest/gtest.h>

#include <string>

#include "api/api_client.h"
#include "lib/build_config.h"
#include "remote_api/remote_client.h"
#include "support/fake_https_server.h"
#include "support/proxy_environment.h"

namespace brenvoly {
namespace {

const std::string base(build::api_base_url);

struct UrlCase {
  std::string path;
  std::string url;
};

class RemoteApiUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RemoteApiUrl, JoinsBaseRemoteAndPathWithoutLeadingSlashes) {
  EXPECT_EQ(remote_api_url(GetParam().path), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(Paths, RemoteApiUrl,
                         ::testing::Values(UrlCase{"devices", base + "/remote/devices"},
                                           UrlCase{"/devices", base + "/remote/devices"},
                                           UrlCase{"///devices", base + "/remote/devices"},
                                           UrlCase{"passcodes/status", base + "/remote/passcodes/status"},
                                           UrlCase{"/passcodes/status", base + "/remote/passcodes/status"},
                                           UrlCase{"", base + "/remote/"}, UrlCase{"/", base + "/remote/"},
                                           UrlCase{"a//b/ ", base + "/remote/a//b/ "}));

TEST(AccountApiUrl, JoinsBaseAndPathUnchanged) {
  EXPECT_EQ(account_api_url("auth/login"), base + "/auth/login");
  EXPECT_EQ(account_api_url(" auth/refresh"), base + "/ auth/refresh");
}

struct SegmentCase {
  std::string identifier;
  std::string encoded;
};

class EncodedSegment : public ::testing::TestWithParam<SegmentCase> {
 protected:
  ScopedProxyEnvironment proxies;
  FakeHttpsServer server;
};

// The encoded identifier stays one segment all the way to the service.
TEST_P(EncodedSegment, ReachesTheServiceAsOneSegment) {
  const auto encoded = encode_path_segment(GetParam().identifier);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, GetParam().encoded);
  const std::string target = "/api/v1/remote/devices/" + *encoded + "/heartbeat";
  auto outcome = build_remote_client(client_options_trusting(server))
                     .send({HttpMethod::post, server.url(target), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(server.requests().at(0).target, target);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, EncodedSegment,
                         ::testing::Values(SegmentCase{"DEV-1234_abc.x~", "DEV-1234_abc.x~"},
                                           SegmentCase{"a/b", "a%2Fb"}, SegmentCase{"../admin", "..%2Fadmin"},
                                           SegmentCase{"a?b=1#c", "a%3Fb%3D1%23c"}, SegmentCase{"a b+c", "a%20b%2Bc"},
                                           SegmentCase{"100%", "100%25"}, SegmentCase{"%252E", "%25252E"},
                                           SegmentCase{"\xC3\xA9", "%C3%A9"}, SegmentCase{"a\\b;c", "a%5Cb%3Bc"},
                                           SegmentCase{"...", "..."}, SegmentCase{".a", ".a"},
                                           SegmentCase{std::string("a\0\r\n", 4), "a%00%0D%0A"}));

class RefusedSegment : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedSegment, IsABuilderError) {
  const auto encoded = encode_path_segment(GetParam());
  ASSERT_FALSE(encoded.has_value());
  EXPECT_EQ(encoded.error(), AppError::network("builder error"));
}

INSTANTIATE_TEST_SUITE_P(EmptyAndDotSegments, RefusedSegment,
                         ::testing::Values("", ".", "..", "%2e", "%2E", "%2E%2e", ".%2E", "%2e."));

}  // namespace
}  // namespace brenvoly
