#include "lib/local_device_info.h"

#include <array>
#include <cstdint>

#include "lib/build_config.h"
#include "lib/utf8.h"
#include "platform/environment.h"
#include "platform/host_name.h"

namespace brenvoly {

std::string first_usable_device_name(std::span<const std::optional<std::string>> candidates) {
  for (const auto& candidate : candidates) {
    if (candidate && is_valid_utf8(*candidate)) return *candidate;
  }
  return std::string(fallback_device_name);
}

std::string local_device_name() {
  const std::array candidates{
      environment_variable("COMPUTERNAME"),
      environment_variable("HOSTNAME"),
      operating_system_host_name(),
  };
  return first_usable_device_name(candidates);
}

std::string device_id_from_name(std::string_view name) {
  std::uint64_t hash = 5381;
  for (const unsigned char byte : name) hash = hash * 33 + byte;
  return std::to_string(hash % 900'000'000 + 100'000'000);
}

DeviceInfo get_local_device_info() {
  std::string name = local_device_name();
  return DeviceInfo{
      .deviceId = device_id_from_name(name),
      .deviceName = name,
      .platform = operating_system_platform(),
      .hostname = std::move(name),
      .appVersion = std::string(build::version),
      .relayRegion = "Europe - Frankfurt",
      .relayConnected = true,
  };
}

}  // namespace brenvoly
