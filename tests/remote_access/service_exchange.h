#pragma once
// One successful command as the service sees it and as the front end gets it back: each request
// (method, path, body) in order, and the reply written in the record's own order. Each group of
// remote commands instantiates ServiceExchange with a table of its own.

#include <optional>
#include <string>
#include <vector>

#include "remote_access/remote_fixture.h"

namespace brenvoly {

struct ExpectedRequest {
  std::string route;                // "<METHOD> <path under /api/v1/>", parameters encoded
  std::optional<std::string> body;  // exactly as sent; none for a call without a body
  ScriptedResponse answer;
};

struct ExchangeCase {
  std::string name;
  FrontEndCall call;
  std::vector<ExpectedRequest> requests;
  std::string reply;
  friend void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }
};

class ServiceExchange : public RemoteFixture, public ::testing::WithParamInterface<ExchangeCase> {};

inline std::string exchange_name(const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; }

}  // namespace brenvoly

namespace brenvoly {

// A 2xx answer that is not the command's record: the whole call fails, nothing partial is
// replied.
struct UndecodableCase {
  std::string name;
  FrontEndCall call;
  std::string answer;
  friend void PrintTo(const UndecodableCase& c, std::ostream* out) { *out << c.name; }
};

class UndecodableAnswer : public RemoteFixture, public ::testing::WithParamInterface<UndecodableCase> {};

inline std::string undecodable_name(const ::testing::TestParamInfo<UndecodableCase>& info) { return info.param.name; }

}  // namespace brenvoly
