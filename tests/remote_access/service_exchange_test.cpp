#include "remote_access/service_exchange.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

using Outcome = CommandReply::Outcome;

TEST_P(ServiceExchange, SendsItsRequestsAndRepliesTheRecordInItsOwnOrder) {
  const ExchangeCase& c = GetParam();
  for (const auto& request : c.requests) service.route(request.route, request.answer);

  const Answer answer = call(c.call);

  EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(answer.json, c.reply);
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), c.requests.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(c.requests[i].route);
    EXPECT_EQ(route_of(sent[i]), c.requests[i].route);
    EXPECT_EQ(sent[i].header("Authorization"), "Bearer acc-1");
    if (c.requests[i].body) {
      EXPECT_EQ(sent[i].header("Content-Type"), "application/json");
      EXPECT_EQ(sent[i].body, *c.requests[i].body);
    } else {
      EXPECT_EQ(sent[i].header("Content-Type"), std::nullopt);
      EXPECT_EQ(sent[i].body, "");
    }
  }
}

}  // namespace
}  // namespace brenvoly

namespace brenvoly {
namespace {

TEST_P(UndecodableAnswer, IsAnInvalidResponse) {
  service.answer_all({.body = GetParam().answer});
  const Answer answer = call(GetParam().call);
  EXPECT_EQ(answer.outcome, CommandReply::Outcome::rejected);
  EXPECT_EQ(answer.json, error_json(AppError::invalid_response("error decoding response body")));
}

}  // namespace
}  // namespace brenvoly
