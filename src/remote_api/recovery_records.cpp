#include "remote_api/recovery_records.h"

#include "json/decode_value.h"
#include "json/write.h"

namespace brenvoly {

expected<RecoveryNonceOut, std::string> read_recovery_nonce_out_value(const nlohmann::json& value) {
  return json::decode_record<RecoveryNonceOut>(value);
}

expected<DeviceRecoveryOut, std::string> read_device_recovery_out_value(const nlohmann::json& value) {
  return json::decode_record<DeviceRecoveryOut>(value);
}

expected<RecoveryCleanupOut, std::string> read_recovery_cleanup_out_value(const nlohmann::json& value) {
  return json::decode_record<RecoveryCleanupOut>(value);
}

std::string write_recovery_cleanup_out(const RecoveryCleanupOut& cleanup) { return json::write_record(cleanup); }

}  // namespace brenvoly
