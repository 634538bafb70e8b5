#include "remote_api/device_records.h"

#include "json/decode_text.h"
#include "json/write.h"

namespace brenvoly {

expected<DeviceOut, std::string> parse_device_out(std::string_view body) {
  return json::decode_record<DeviceOut>(body);
}

expected<DeviceListOut, std::string> parse_device_list_out(std::string_view body) {
  return json::decode_record<DeviceListOut>(body);
}

expected<DeviceRegistrationResponse, std::string> parse_device_registration_response(std::string_view body) {
  return json::decode_record<DeviceRegistrationResponse>(body);
}

std::string reply_device_out(const DeviceOut& device) { return json::write_record(device); }

std::string write_device_list_out(const DeviceListOut& devices) { return json::write_record(devices); }

std::string write_device_registration_request(const DeviceRegistrationRequest& request) {
  return json::write_record(request);
}

}  // namespace brenvoly
