#include "recovery/recovery_text.h"

namespace brenvoly {
namespace {

using namespace std::chrono;

// Reads exactly `width` decimal digits.
std::optional<int> take_digits(std::string_view& text, std::size_t width) {
  if (text.size() < width) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(width);
  return value;
}

bool take_char(std::string_view& text, std::string_view accepted) {
  if (text.empty() || accepted.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

// The date and time of day up to the seconds; the text is left at what follows them.
std::optional<UtcTime> take_date_time(std::string_view& text) {
  const auto year = take_digits(text, 4);
  if (!year || !take_char(text, "-")) return std::nullopt;
  const auto month = take_digits(text, 2);
  if (!month || !take_char(text, "-")) return std::nullopt;
  const auto day = take_digits(text, 2);
  if (!day || !take_char(text, "Tt")) return std::nullopt;
  const auto hour = take_digits(text, 2);
  if (!hour || !take_char(text, ":")) return std::nullopt;
  const auto minute = take_digits(text, 2);
  if (!minute || !take_char(text, ":")) return std::nullopt;
  const auto second = take_digits(text, 2);
  if (!second) return std::nullopt;

  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  return UtcTime{sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second)};
}

}  // namespace

UtcTime to_utc_time(std::chrono::system_clock::time_point moment) {
  const auto whole = floor<seconds>(moment);
  return UtcTime{whole, duration_cast<nanoseconds>(moment - whole)};
}

std::optional<UtcTime> parse_rfc3339(std::string_view text) {
  auto moment = take_date_time(text);
  if (!moment) return std::nullopt;

  if (take_char(text, ".")) {
    std::size_t digits = 0;
    long long fraction = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      // Digits past nanoseconds are read and dropped.
      if (digits < 9) fraction = fraction * 10 + (text.front() - '0');
      ++digits;
      text.remove_prefix(1);
    }
    if (digits == 0) return std::nullopt;
    for (std::size_t scale = digits; scale < 9; ++scale) fraction *= 10;
    moment->fraction = nanoseconds(fraction);
  }

  if (take_char(text, "Zz")) return text.empty() ? moment : std::nullopt;
  const bool ahead = !text.empty() && text.front() == '+';
  if (!take_char(text, "+-")) return std::nullopt;
  const auto offset_hours = take_digits(text, 2);
  if (!offset_hours || !take_char(text, ":")) return std::nullopt;
  const auto offset_minutes = take_digits(text, 2);
  if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59 || !text.empty()) return std::nullopt;
  const auto offset = hours(*offset_hours) + minutes(*offset_minutes);
  moment->seconds += ahead ? -offset : offset;
  return moment;
}

std::optional<UtcTime> parse_utc_without_offset(std::string_view text) {
  auto moment = take_date_time(text);
  return moment && text.empty() ? moment : std::nullopt;
}

}  // namespace brenvoly
