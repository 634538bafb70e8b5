#include "api/token_response.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

TEST(TokenResponse, ReadsTheObjectAndTheArrayForm) {
  for (const std::string text : {
           R"({"access_token":"a","refresh_token":"r","token_type":"bearer"})",
           R"({"token_type":"bearer","extra":{"x":[1]},"refresh_token":"r","access_token":"a"})",
           R"(["a","r","bearer"])",
           "{\"access_token\":\"a\",\"refresh_token\":\"r\",\"token_type\":\"bearer\"}\n\n",
       }) {
    SCOPED_TRACE(text);
    const auto token = read_token_response(text);
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(token->access_token, "a");
    EXPECT_EQ(token->refresh_token, "r");
    EXPECT_EQ(token->token_type, "bearer");
  }
}

struct RefusedCase {
  std::string text;
  std::string error;
};

TEST(TokenResponse, RefusesIncompleteRepeatedOrMistypedReplies) {
  const RefusedCase cases[] = {
      {R"({"access_token":"a","refresh_token":"r"})", "missing field `token_type` at line 1 column 40"},
      {R"(["a","r"])", "invalid length 2, expected struct TokenResponse with 3 elements at line 1 column 9"},
      {R"(["a","r","b","c"])", "trailing characters at line 1 column 14"},
      {R"({"access_token":"a","access_token":"a","refresh_token":"r","token_type":"b"})",
       "duplicate field `access_token` at line 1 column 34"},
      {R"({"access_token":null,"refresh_token":"r","token_type":"b"})",
       "invalid type: null, expected a string at line 1 column 20"},
      {"42", "invalid type: integer `42`, expected struct TokenResponse at line 1 column 2"},
      {R"({"access_token":"a","refresh_token":"r","token_type":"b"} {})", "trailing characters at line 1 column 59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto token = read_token_response(c.text);
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error(), c.error);
  }
}

}  // namespace
}  // namespace brenvoly
