#pragma once

#include <cstdint>
#include <string>

// What a new record is stamped with, and how the journal shows a time it keeps.

// A new record's identifier, unique across benches: a random UUID,
// "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
std::string NewRecordId();
// Milliseconds since 1970, UTC.
std::int64_t NowMs();
// The bench's offset from UTC now, in seconds (east positive).
int UtcOffsetSeconds();
// The computer's name on the network; empty when it has none.
std::string BenchName();

// "2026-12-16 14:03" of a time kept in the journal, as the bench's clock showed it.
// "invalid time" for a time outside the years 1970 to 9999.
std::string JournalTimeText(std::int64_t ms, std::int64_t utcOffsetSeconds);
