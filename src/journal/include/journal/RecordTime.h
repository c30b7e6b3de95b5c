#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A time the journal keeps (milliseconds since 1970 in UTC, with the bench's offset from UTC)
// as the bench's clock showed it. A record read from a database may hold any numbers: a time
// outside the years 1970 to 9999, or an offset of a day or more, is no time.
struct RecordTime {
  std::int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int utcOffsetSeconds = 0;
};
std::optional<RecordTime> RecordTimeOf(std::int64_t ms, std::int64_t utcOffsetSeconds);

// What the history shows for a time that is none.
inline constexpr char kInvalidTimeText[] = "invalid time";
