#include "auth/device_info.h"

#include <nlohmann/json.hpp>

namespace brenvoly {

std::string device_info_to_json(const DeviceInfo& device) {
  const nlohmann::ordered_json json{
      {"deviceId", device.deviceId},
      {"deviceName", device.deviceName},
      {"platform", device.platform},
      {"hostname", device.hostname},
      {"appVersion", device.appVersion},
      {"relayRegion", device.relayRegion},
      {"relayConnected", device.relayConnected},
  };
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace brenvoly
