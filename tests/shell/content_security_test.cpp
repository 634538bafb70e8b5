#include "platform/qt/content_security.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

const std::string policy_tag =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(content_security_policy) + "\">";

struct PageCase {
  std::string name;
  std::string page;
  std::string expected;
  friend void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }
};

class PolicyTag : public ::testing::TestWithParam<PageCase> {};

// The tag must come before anything the parser could run, whatever the page looks like.
TEST_P(PolicyTag, GoesAheadOfThePageContent) {
  EXPECT_EQ(with_content_security_policy(GetParam().page), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyTag,
    ::testing::Values(
        PageCase{"AfterTheDoctype", "<!doctype html><html><head><script type=\"module\" src=\"/a.js\"></script>",
                 "<!doctype html>" + policy_tag + "<html><head><script type=\"module\" src=\"/a.js\"></script>"},
        PageCase{"DoctypeInCapitalsAfterBlankLines", "\n  <!DOCTYPE html>\n<html>",
                 "\n  <!DOCTYPE html>" + policy_tag + "\n<html>"},
        PageCase{"NoDoctypeAtTheVeryStart", "<script>alert(1)</script>", policy_tag + "<script>alert(1)</script>"},
        PageCase{"ACommentThatMentionsAHeadIsNotTrusted", "<!-- <head> --><script src=x></script>",
                 policy_tag + "<!-- <head> --><script src=x></script>"},
        PageCase{"EmptyPage", "", policy_tag}),
    [](const auto& info) { return info.param.name; });

TEST(ContentSecurityPolicy, AllowsOnlyTheAppsOwnScriptsAndStyles) {
  const std::string policy(content_security_policy);
  for (const std::string directive :
       {"default-src 'self';", "script-src 'self';", "style-src 'self';", "img-src 'self' data:;",
        "media-src 'self' blob: mediastream:;", "object-src 'none';", "frame-src 'none';"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find('"'), std::string::npos) << "the policy sits in a double-quoted attribute";
}

}  // namespace
}  // namespace brenvoly
