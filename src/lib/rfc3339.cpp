#include "lib/rfc3339.h"

#include <cstdio>

namespace brenvoly {

std::string format_rfc3339_utc(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto instant = time_point_cast<nanoseconds>(moment);
  const auto day = floor<days>(instant);
  const auto second = floor<seconds>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{second - day};
  const long long nanos = (instant - second).count();

  int digits = 9;
  long long fraction = nanos;
  if (nanos % 1'000'000 == 0) {
    digits = 3;
    fraction = nanos / 1'000'000;
  } else if (nanos % 1'000 == 0) {
    digits = 6;
    fraction = nanos / 1'000;
  }

  char text[48];
  int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld", static_cast<int>(date.year()),
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                             static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<long long>(time.seconds().count()));
  if (nanos != 0) length += std::snprintf(text + length, sizeof text - length, ".%0*lld", digits, fraction);
  return std::string(text, static_cast<std::size_t>(length)) + "+00:00";
}

}  // namespace brenvoly
