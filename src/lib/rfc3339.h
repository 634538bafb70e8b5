#pragma once
// Moments as RFC 3339 text in UTC, as the diagnostic logs write them.

#include <chrono>
#include <string>

namespace brenvoly {

// "2024-05-01T12:34:56.250+00:00": no fraction for a whole second, otherwise the fewest of
// 3, 6 or 9 digits that show the sub-second part exactly; always the offset "+00:00".
std::string format_rfc3339_utc(std::chrono::system_clock::time_point moment);

}  // namespace brenvoly
