#pragma once
// The device record the front end shows: this computer, in its local or its registered form.

#include <string>

namespace brenvoly {

// Field order is the order of the keys in the JSON form.
struct DeviceInfo {
  std::string deviceId;
  std::string deviceName;
  std::string platform;
  std::string hostname;
  std::string appVersion;
  std::string relayRegion;
  bool relayConnected = false;

  friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

// Compact JSON, keys in declaration order.
std::string device_info_to_json(const DeviceInfo& device);

}  // namespace brenvoly
