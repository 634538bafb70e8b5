#pragma once
// Reading the two date-time forms the service uses in device recovery.

#include <chrono>
#include <optional>
#include <string_view>

namespace brenvoly {

// A moment to the nanosecond over the whole range of four-digit years, which one count of
// nanoseconds cannot hold.
struct UtcTime {
  std::chrono::sys_seconds seconds;
  std::chrono::nanoseconds fraction{0};  // below one second
  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

UtcTime to_utc_time(std::chrono::system_clock::time_point moment);

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)", "T" and "Z" in either case, every field in
// its calendar range (a leap second 60 included).
std::optional<UtcTime> parse_rfc3339(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS" with neither fraction nor offset, read as UTC.
std::optional<UtcTime> parse_utc_without_offset(std::string_view text);

}  // namespace brenvoly
