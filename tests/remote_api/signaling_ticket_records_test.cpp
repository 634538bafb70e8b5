#include "remote_api/signaling_ticket_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::RefusalCase;

// The ticket is a bearer credential: no writer may take it.
static_assert(!json::writable_record<SignalingTicketOut>);

constexpr auto read_ticket = record_test::read_parsed<read_signaling_ticket_out_value>;

// The ICE servers as the signalling session's reply lists them, appended after an opening
// bracket that must survive.
std::string written_ice_servers(const SignalingTicketOut& ticket) {
  std::string out = "[";
  for (const auto& server : ticket.ice_servers) {
    if (out.size() > 1) out += ',';
    write_ice_server_out(server, out);
  }
  return out + "]";
}

struct TicketCase {
  std::string body;
  std::string ticket;
  std::vector<std::string> granted_permissions;
  std::string ice_servers;  // as written back
};

constexpr std::string_view required_keys =
    R"("ticket":"t-1","session_id":"s-1","peer_role":"host","granted_permissions":["screen_view"],)"
    R"("websocket_path":"/ws")";

std::string ticket_object(std::string_view more = {}) {
  return "{" + std::string(required_keys) + std::string(more) + "}";
}

TEST(SignalingTicketOut, ReadsTheTicketAndItsIceServers) {
  const std::string no_servers = "[]";
  const std::string bare_server = R"([{"urls":["stun:a"],"username":null,"credential":null}])";
  const TicketCase cases[] = {
      {ticket_object(), "t-1", {"screen_view"}, no_servers},
      {ticket_object(R"(,"iceServers":[{"urls":["stun:a"]}],"data":{})"), "t-1", {"screen_view"}, no_servers},
      {ticket_object(R"(,"ice_servers":[])"), "t-1", {"screen_view"}, no_servers},
      {ticket_object(R"(,"ice_servers":[{"urls":["stun:a"]}])"), "t-1", {"screen_view"}, bare_server},
      {ticket_object(R"(,"ice_servers":[[["stun:a"]]])"), "t-1", {"screen_view"}, bare_server},
      {ticket_object(R"(,"ice_servers":[{"urls":["stun:a"],"username":null,"realm":"x"}])"),
       "t-1",
       {"screen_view"},
       bare_server},
      {ticket_object(R"(,"ice_servers":[{"credential":"c\"1","urls":["turn:x?transport=udp","turn:x"],"username":"u"},)"
                     R"([["stun:y"]],[[],"u2"],[["stun:z"],null,"c3"]])"),
       "t-1",
       {"screen_view"},
       R"([{"urls":["turn:x?transport=udp","turn:x"],"username":"u","credential":"c\"1"},)"
       R"({"urls":["stun:y"],"username":null,"credential":null},{"urls":[],"username":"u2","credential":null},)"
       R"({"urls":["stun:z"],"username":null,"credential":"c3"}])"},
      // The parsed value keeps the later of a repeated key.
      {R"({"ticket":"first",)" + std::string(required_keys) + "}", "t-1", {"screen_view"}, no_servers},
      {R"({"ticket":"t","session_id":"s","peer_role":"observer","granted_permissions":[],"websocket_path":""})",
       "t",
       {},
       no_servers},
      {R"(["t","s","controller",["remote_input","remote_input"],"/ws"])",
       "t",
       {"remote_input", "remote_input"},
       no_servers},
      {R"(["t","s","controller",[],"/ws",[{"urls":["stun:a"]}]])", "t", {}, bare_server},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto ticket = read_ticket(c.body);
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(ticket->ticket, c.ticket);
    EXPECT_EQ(ticket->granted_permissions, c.granted_permissions);
    EXPECT_EQ(written_ice_servers(*ticket), c.ice_servers);
  }

  const auto ticket = read_ticket(ticket_object());
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->session_id, "s-1");
  EXPECT_EQ(ticket->peer_role, "host");
  EXPECT_EQ(ticket->websocket_path, "/ws");
}

TEST(SignalingTicketOut, RefusalsCarryTheReadersTextAndFailTheWholeTicket) {
  constexpr auto ticket = record_test::error_of<read_ticket>;
  const RefusalCase cases[] = {
      {ticket, ticket_object(R"(,"ice_servers":null)"), "invalid type: null, expected a sequence"},
      {ticket, R"({"data":)" + ticket_object() + "}", "missing field `ticket`"},
      {ticket, R"({"ticket":null,"session_id":"s"})", "invalid type: null, expected a string"},
      {ticket,
       R"({"ticket":"t","session_id":"s","peer_role":"host","granted_permissions":["a",5],"websocket_path":"w"})",
       "invalid type: integer `5`, expected a string"},
      {ticket, ticket_object(R"(,"ice_servers":[{"urls":"stun:a"}])"),
       "invalid type: string \"stun:a\", expected a sequence"},
      {ticket, ticket_object(R"(,"ice_servers":[{"urls":["stun:a"]},null])"),
       "invalid type: null, expected struct IceServerOut"},
      {ticket, ticket_object(R"(,"ice_servers":[[]])"),
       "invalid length 0, expected struct IceServerOut with 3 elements"},
      {ticket, ticket_object(R"(,"ice_servers":[[["stun:a"],"u","c","x"]])"),
       "invalid length 4, expected fewer elements in array"},
      {ticket, ticket_object(R"(,"ice_servers":[{"username":"u"}])"), "missing field `urls`"},
      {ticket, ticket_object(R"(,"ice_servers":[{"urls":[],"credential":1}])"),
       "invalid type: integer `1`, expected a string"},
      {ticket, R"(["t","s","host",[]])", "invalid length 4, expected struct SignalingTicketOut with 6 elements"},
      {ticket, R"(["t","s","host",[],"/ws",[],"x"])", "invalid length 7, expected fewer elements in array"},
      // Keys are read in ascending order and a bad value wins over a missing field.
      {ticket, R"({"ticket":"t","session_id":1,"peer_role":"host","granted_permissions":2,"websocket_path":"w"})",
       "invalid type: integer `2`, expected a sequence"},
      {ticket, R"({"session_id":"s","peer_role":3,"granted_permissions":[],"websocket_path":"w"})",
       "invalid type: integer `3`, expected a string"},
      {ticket, "null", "invalid type: null, expected struct SignalingTicketOut"},
      {ticket, R"("t")", "invalid type: string \"t\", expected struct SignalingTicketOut"},
  };
  record_test::expect_errors(cases);
}

}  // namespace
}  // namespace brenvoly
