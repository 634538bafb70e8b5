#pragma once
// Remote sessions, the approval of a connection request and the revoke-all count, read from the
// reply text and written back unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "lib/expected.h"
#include "remote_api/request_records.h"

namespace brenvoly {

struct SessionOut {
  std::string session_id;
  std::string mode;
  std::vector<std::string> granted_permissions;
  std::string status;
  std::optional<std::string> started_at;
  std::optional<std::string> last_activity_at;
  std::optional<std::string> ended_at;
  std::optional<std::string> end_reason;
  std::string assessment_mode;
  std::optional<std::string> student_consent_at;
  std::optional<std::string> institution_policy_reference;
  std::string created_at;
};

struct ApprovalOut {
  RequestOut request;
  std::string session_id;
  std::vector<std::string> granted_permissions;
  bool may_request_signaling_ticket = false;
};

struct RevokeAllOut {
  std::uint32_t revoked = 0;
};

template <>
struct json::record_descriptor<SessionOut> {
  static constexpr std::string_view name = "SessionOut";
  static constexpr std::tuple fields{
      json::field("session_id", &SessionOut::session_id),
      json::field("mode", &SessionOut::mode),
      json::field("granted_permissions", &SessionOut::granted_permissions),
      json::field("status", &SessionOut::status),
      json::field("started_at", &SessionOut::started_at),
      json::field("last_activity_at", &SessionOut::last_activity_at),
      json::field("ended_at", &SessionOut::ended_at),
      json::field("end_reason", &SessionOut::end_reason),
      json::field("assessment_mode", &SessionOut::assessment_mode),
      json::field("student_consent_at", &SessionOut::student_consent_at),
      json::field("institution_policy_reference", &SessionOut::institution_policy_reference),
      json::field("created_at", &SessionOut::created_at),
  };
};

template <>
struct json::record_descriptor<ApprovalOut> {
  static constexpr std::string_view name = "ApprovalOut";
  static constexpr std::tuple fields{
      json::field("request", &ApprovalOut::request),
      json::field("session_id", &ApprovalOut::session_id),
      json::field("granted_permissions", &ApprovalOut::granted_permissions),
      json::field("may_request_signaling_ticket", &ApprovalOut::may_request_signaling_ticket),
  };
};

template <>
struct json::record_descriptor<RevokeAllOut> {
  static constexpr std::string_view name = "RevokeAllOut";
  static constexpr std::tuple fields{json::field("revoked", &RevokeAllOut::revoked)};
};

expected<SessionOut, std::string> parse_session_out(std::string_view body);
expected<std::vector<SessionOut>, std::string> parse_session_list(std::string_view body);
expected<ApprovalOut, std::string> parse_approval_out(std::string_view body);
expected<RevokeAllOut, std::string> parse_revoke_all_out(std::string_view body);

// The replies of remote_session_disconnect, remote_sessions, remote_request_approve and
// remote_sessions_revoke_all.
std::string reply_session_out(const SessionOut& session);
std::string reply_session_list(const std::vector<SessionOut>& sessions);
std::string write_approval_out(const ApprovalOut& approval);
std::string write_revoke_all_out(const RevokeAllOut& revoke_all);

}  // namespace brenvoly
