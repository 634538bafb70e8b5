#include "remote_api/session_records.h"

#include "json/decode_text.h"
#include "json/write.h"

namespace brenvoly {

expected<SessionOut, std::string> parse_session_out(std::string_view body) {
  return json::decode_record<SessionOut>(body);
}

expected<std::vector<SessionOut>, std::string> parse_session_list(std::string_view body) {
  return json::decode_list<SessionOut>(body);
}

expected<ApprovalOut, std::string> parse_approval_out(std::string_view body) {
  return json::decode_record<ApprovalOut>(body);
}

expected<RevokeAllOut, std::string> parse_revoke_all_out(std::string_view body) {
  return json::decode_record<RevokeAllOut>(body);
}

std::string reply_session_out(const SessionOut& session) { return json::write_record(session); }

std::string reply_session_list(const std::vector<SessionOut>& sessions) { return json::write_list(sessions); }

std::string write_approval_out(const ApprovalOut& approval) { return json::write_record(approval); }

std::string write_revoke_all_out(const RevokeAllOut& revoke_all) { return json::write_record(revoke_all); }

}  // namespace brenvoly
