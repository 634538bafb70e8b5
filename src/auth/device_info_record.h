#pragma once
// The JSON form of DeviceInfo, for the writers that answer it alone or inside a snapshot.

#include "auth/device_info.h"
#include "json/record.h"

namespace brenvoly {

template <>
struct json::record_descriptor<DeviceInfo> {
  static constexpr std::string_view name = "DeviceInfo";
  static constexpr std::tuple fields{
      json::field("deviceId", &DeviceInfo::deviceId),
      json::field("deviceName", &DeviceInfo::deviceName),
      json::field("platform", &DeviceInfo::platform),
      json::field("hostname", &DeviceInfo::hostname),
      json::field("appVersion", &DeviceInfo::appVersion),
      json::field("relayRegion", &DeviceInfo::relayRegion),
      json::field("relayConnected", &DeviceInfo::relayConnected),
  };
};

}  // namespace brenvoly
