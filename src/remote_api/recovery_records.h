#pragma once
// The service's answers to the three device-recovery calls. They are read from a value that the
// caller parsed from the reply first, so that it can look at the raw reply; a failure keeps the
// reader's own text, from which the recovery diagnostics take the missing key. Only the clean-up
// summary is ever written: the nonce and the new registration secret stay in the back end.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct RecoveryNonceOut {
  std::string recovery_nonce;
  std::string expires_at;
};

struct DeviceRecoveryOut {
  std::string public_device_id;
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
  std::string registration_secret;
  std::string status;
  bool trusted = false;
  std::string presence;
  std::optional<std::string> last_seen_at;
  std::optional<std::string> revoked_at;
  std::string created_at;
  std::string updated_at;
  bool recovered = false;
  std::string recovered_at;
  std::string device_fingerprint;
  std::optional<std::string> old_public_device_id;
  std::vector<std::string> ended_session_ids;
  std::vector<std::string> cancelled_request_ids;
  std::uint32_t invalidated_signaling_ticket_count = 0;
  std::uint32_t revoked_access_code_count = 0;
  bool idempotent_replay = false;
};

struct RecoveryCleanupOut {
  std::vector<std::string> ended_session_ids;
  std::vector<std::string> cancelled_request_ids;
  std::uint32_t invalidated_signaling_ticket_count = 0;
  std::uint32_t revoked_access_code_count = 0;
  bool idempotent_replay = false;
};

template <>
struct json::record_descriptor<RecoveryNonceOut> {
  static constexpr std::string_view name = "RecoveryNonceOut";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{
      json::field("recovery_nonce", &RecoveryNonceOut::recovery_nonce),
      json::field("expires_at", &RecoveryNonceOut::expires_at),
  };
};

// An array form may stop after device_fingerprint: what follows has a default.
template <>
struct json::record_descriptor<DeviceRecoveryOut> {
  static constexpr std::string_view name = "DeviceRecoveryOut";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{
      json::field("public_device_id", &DeviceRecoveryOut::public_device_id),
      json::field("device_name", &DeviceRecoveryOut::device_name),
      json::field("platform", &DeviceRecoveryOut::platform),
      json::field("platform_version", &DeviceRecoveryOut::platform_version),
      json::field("app_version", &DeviceRecoveryOut::app_version),
      json::field("registration_secret", &DeviceRecoveryOut::registration_secret),
      json::field("status", &DeviceRecoveryOut::status),
      json::field("trusted", &DeviceRecoveryOut::trusted),
      json::field("presence", &DeviceRecoveryOut::presence),
      json::field("last_seen_at", &DeviceRecoveryOut::last_seen_at),
      json::field("revoked_at", &DeviceRecoveryOut::revoked_at),
      json::field("created_at", &DeviceRecoveryOut::created_at),
      json::field("updated_at", &DeviceRecoveryOut::updated_at),
      json::field("recovered", &DeviceRecoveryOut::recovered),
      json::field("recovered_at", &DeviceRecoveryOut::recovered_at),
      json::field("device_fingerprint", &DeviceRecoveryOut::device_fingerprint),
      json::field("old_public_device_id", &DeviceRecoveryOut::old_public_device_id, json::defaulted),
      json::field("ended_session_ids", &DeviceRecoveryOut::ended_session_ids, json::defaulted),
      json::field("cancelled_request_ids", &DeviceRecoveryOut::cancelled_request_ids, json::defaulted),
      json::field("invalidated_signaling_ticket_count", &DeviceRecoveryOut::invalidated_signaling_ticket_count,
                  json::defaulted),
      json::field("revoked_access_code_count", &DeviceRecoveryOut::revoked_access_code_count, json::defaulted),
      json::field("idempotent_replay", &DeviceRecoveryOut::idempotent_replay, json::defaulted),
  };
};

template <>
struct json::record_descriptor<RecoveryCleanupOut> {
  static constexpr std::string_view name = "RecoveryCleanupOut";
  static constexpr std::tuple fields{
      json::field("ended_session_ids", &RecoveryCleanupOut::ended_session_ids, json::defaulted),
      json::field("cancelled_request_ids", &RecoveryCleanupOut::cancelled_request_ids, json::defaulted),
      json::field("invalidated_signaling_ticket_count", &RecoveryCleanupOut::invalidated_signaling_ticket_count,
                  json::defaulted),
      json::field("revoked_access_code_count", &RecoveryCleanupOut::revoked_access_code_count, json::defaulted),
      json::field("idempotent_replay", &RecoveryCleanupOut::idempotent_replay, json::defaulted),
  };
};

expected<RecoveryNonceOut, std::string> read_recovery_nonce_out_value(const nlohmann::json& value);
expected<DeviceRecoveryOut, std::string> read_device_recovery_out_value(const nlohmann::json& value);
expected<RecoveryCleanupOut, std::string> read_recovery_cleanup_out_value(const nlohmann::json& value);

// The reply of remote_recovery_revoke_sessions.
std::string write_recovery_cleanup_out(const RecoveryCleanupOut& cleanup);

}  // namespace brenvoly
