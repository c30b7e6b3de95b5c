/*
 * Makes the identifier, time, clock offset and computer name for a record, and turns stored
 * milliseconds back into a date and time of day. Dates are computed with integers on days counted
 * from 1970-01-01. RecordTimeOf takes the offset as an argument instead of asking the system, so
 * the result does not depend on the time zone of the computer showing it. JournalTimeText formats
 * that result.
 */
#include "RecordStamps.h"

#include "journal/RecordTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;

// The proleptic Gregorian date of a day counted from 1970-01-01 (H. Hinnant's algorithm).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  // Years are counted from 1 March here, which puts the leap day last. Day 0 becomes 719468: era
  // 4, day 135080 of the era, year 369 of the era, day 306 of the year, month index 10, which
  // comes out as 1970-01-01.
  days += 719468;
  // Division truncates toward zero, so a negative day is first lowered by 146096 to land in the
  // era before.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February end the March-based year, so their calendar year is one higher.
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The inverse, for the offset of the local clock.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Reads the fields as if they were UTC, whatever zone they came from; tm_year counts from 1900 and
// tm_mon from 0.
std::int64_t SecondsOf(const std::tm& fields) {
  return DaysFromCivil(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) * kSecondsPerDay +
         fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
  // Rounds down where plain division would round toward zero: -1 by 86400 gives -1, not 0, so the
  // second before midnight falls on the previous day.
  return value >= 0 ? value / by : -((-value + by - 1) / by);
}
}  // namespace

std::string NewRecordId() {
  std::random_device random;
  unsigned char bytes[16];
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  std::string id;
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    id += hex;
  }
  return id;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int UtcOffsetSeconds() {
  // One instant feeds both conversions, so their difference is the offset alone. Whole dates are
  // compared, so local 01:00 on the 2nd against 23:00 UTC on the 1st gives 7200.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
#else
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
#endif
  return static_cast<int>(SecondsOf(local) - SecondsOf(utc));
}

std::string BenchName() {
#ifdef _WIN32
  char name[256];
  DWORD size = sizeof name;
  if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) return std::string();
  // On success the call has set size to the name's length without its NUL.
  return std::string(name, size);
#else
  char name[256] = {};
  // The last byte of the zeroed buffer is kept out of the call, so the name ends in a NUL even
  // when it is cut short.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
#endif
}

std::optional<RecordTime> RecordTimeOf(std::int64_t ms, std::int64_t utcOffsetSeconds) {
  // 9999-12-31 23:59:59.999 UTC; the bounds keep every sum below far from overflowing.
  constexpr std::int64_t kLastMs = 253402300799999;
  if (ms < 0 || ms > kLastMs || utcOffsetSeconds <= -kSecondsPerDay ||
      utcOffsetSeconds >= kSecondsPerDay)
    return std::nullopt;
  const std::int64_t local = ms / 1000 + utcOffsetSeconds;
  // The local time can be negative: 0 ms at offset -3600 is day -1, second 82800, which is 23:00.
  const std::int64_t days = FloorDivide(local, kSecondsPerDay);
  const std::int64_t secondOfDay = local - days * kSecondsPerDay;
  RecordTime time;
  CivilFromDays(days, time.year, time.month, time.day);
  // Checked again because the offset can carry a time accepted above into 1969 or the year 10000.
  if (time.year < 1970 || time.year > 9999) return std::nullopt;
  time.hour = static_cast<int>(secondOfDay / 3600);
  time.minute = static_cast<int>(secondOfDay % 3600 / 60);
  time.second = static_cast<int>(secondOfDay % 60);
  time.utcOffsetSeconds = static_cast<int>(utcOffsetSeconds);
  return time;
}

std::string JournalTimeText(std::int64_t ms, std::int64_t utcOffsetSeconds) {
  const std::optional<RecordTime> time = RecordTimeOf(ms, utcOffsetSeconds);
  if (!time) return kInvalidTimeText;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", static_cast<int>(time->year),
                time->month, time->day, time->hour, time->minute);
  return text;
}
