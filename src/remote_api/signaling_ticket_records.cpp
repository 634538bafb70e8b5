#include "remote_api/signaling_ticket_records.h"

#include "json/decode_value.h"
#include "json/write.h"

namespace brenvoly {

expected<SignalingTicketOut, std::string> read_signaling_ticket_out_value(const nlohmann::json& value) {
  return json::decode_record<SignalingTicketOut>(value);
}

void write_ice_server_out(const IceServerOut& server, std::string& out) { json::append_record(out, server); }

}  // namespace brenvoly
