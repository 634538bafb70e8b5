#pragma once
// This computer described without the service: its name, the device ID derived from it, and
// the local form of its device record.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "auth/device_info.h"

namespace brenvoly {

inline constexpr std::string_view fallback_device_name = "Brenvoly Device";

// The first candidate that is present and valid UTF-8 (an empty text counts), else
// "Brenvoly Device".
std::string first_usable_device_name(std::span<const std::optional<std::string>> candidates);

// The candidates COMPUTERNAME, HOSTNAME, then the host name the operating system reports.
std::string local_device_name();

// The 9-digit ID of a name: djb2 over its UTF-8 bytes (wrapping at 64 bits), mapped into
// 100000000..999999999. The same name gives the same ID on every computer.
std::string device_id_from_name(std::string_view name);

DeviceInfo get_local_device_info();

}  // namespace brenvoly
