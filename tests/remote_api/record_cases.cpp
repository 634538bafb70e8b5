#include "remote_api/record_cases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brenvoly::record_test {

std::string with_member(std::string_view body, const std::string& key, const nlohmann::json& value) {
  auto object = nlohmann::json::parse(body);
  object[key] = value;
  return object.dump();
}

std::string without_member(std::string_view body, const std::string& key) {
  auto object = nlohmann::json::parse(body);
  object.erase(key);
  return object.dump();
}

void expect_replies(std::span<const ReplyCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto written = c.reply(c.body);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, c.written);
  }
}

void expect_errors(std::span<const RefusalCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto error = c.read(c.body);
    ASSERT_TRUE(error) << "decoded";
    EXPECT_EQ(*error, c.error);
  }
}

void expect_reasons(std::span<const RefusalCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto error = c.read(c.body);
    ASSERT_TRUE(error) << "decoded";
    EXPECT_THAT(*error, ::testing::StartsWith(c.error + " at line "));
  }
}

}  // namespace brenvoly::record_test
