#include "remote_api/access_code_records.h"

#include "json/decode_text.h"
#include "json/write.h"

namespace brenvoly {

expected<DeviceLookupOut, std::string> parse_device_lookup_out(std::string_view body) {
  return json::decode_record<DeviceLookupOut>(body);
}

expected<PasscodeOut, std::string> parse_passcode_out(std::string_view body) {
  return json::decode_record<PasscodeOut>(body);
}

expected<PasscodeStatusOut, std::string> parse_passcode_status_out(std::string_view body) {
  return json::decode_record<PasscodeStatusOut>(body);
}

expected<PasscodeValidationOut, std::string> parse_passcode_validation_out(std::string_view body) {
  return json::decode_record<PasscodeValidationOut>(body);
}

std::string write_device_lookup_out(const DeviceLookupOut& lookup) { return json::write_record(lookup); }

std::string write_passcode_out(const PasscodeOut& passcode) { return json::write_record(passcode); }

std::string write_passcode_status_out(const PasscodeStatusOut& status) { return json::write_record(status); }

}  // namespace brenvoly
