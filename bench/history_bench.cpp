// The history of a bench's journal with 100,000 updates: read from the SQLite file and printed
// as the table, JSON or CSV, as update6210-cli history does it (without starting the process).
//
//   bench_history [benchmark options]   the timings, on a journal made in a temporary folder
//   bench_history --fill FOLDER         only makes the journal in FOLDER, for timing the command
#include "JournalSchema.h"
#include "SqliteDatabase.h"
#include "cli/HistoryFormats.h"
#include "journal/JournalFiles.h"
#include "journal/SqliteJournal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000;
// Set by main before the benchmarks run and read by ReadOnly and Printed, because a benchmark
// function takes only its State.
std::string folder;

SqlValue Text(const std::string& bytes) {
  return SqlValue::Text(bytes);
}

SqlValue Number(std::int64_t number) {
  return SqlValue::Integer(number);
}

// The updates of a busy shop: one unit in ten cut in its first reboot, the rest verified.
bool InsertAll(SqlDatabase& db, std::string& problem) {
  // The 13 question marks are filled in this order by the list passed to db.run below, and the
  // other columns are the same in every record. A column added here needs its value at the same
  // place in that list.
  const std::string insert =
      "INSERT INTO update_records (id, state, started_ms, utc_offset_s, ended_ms, bench, "
      "address, identification_before, serial_before, mac_before, user_idn_before, "
      "locked_before, calibration_date_before, identification_after, serial_after, mac_after, "
      "user_idn_after, locked_after, step_reached, result, error_line, program_version, "
      "image_checksums) VALUES (?, ?, ?, 3600, ?, ?, '192.168.0.254', ?, ?, "
      "'00-0D-3F-12-34-56', ?, 1, '2024-05-02', ?, ?, '00-0D-3F-12-34-56', ?, 1, ?, ?, '', "
      "'1.0', '')";
  for (int i = 0; i < kRecords; ++i) {
    // True for i = 0, 10, 20 and so on, which makes 10,000 of the 100,000 records "open", with no
    // identification, serial, user text or result from after the update.
    const bool cut = i % 10 == 0;
    // Each record gets its own serial number: i = 54321 gives 1054321, the one OneUnit looks for.
    const std::string serial = std::to_string(1000000 + i);
    const std::string before = "Vantrel Electronics, 6210, " + serial + ", Rev 00.06 Ver 18.03.15";
    const std::string after = "Vantrel Electronics, 6210, " + serial + ", Rev 00.07 Ver 18.08.31";
    const SqlValue none;
    const SqlValue user = i % 2 == 0 ? Text("Line " + std::to_string(i % 9)) : none;
    // Updates start a minute apart and last 30 s: i = 1 runs from 1700000060000 to 1700000090000.
    // The LL matters, since the last offset, 99999 * 60000 = 5,999,940,000, does not fit in 32
    // bits.
    if (!db.run(
            insert,
            {Text("record-" + std::to_string(i)), Text(cut ? "open" : "finished"),
             Number(1700000000000LL + i * 60000LL), Number(1700000000000LL + i * 60000LL + 30000),
             Text("bench-" + std::to_string(i % 7)), Text(before), Text(serial), user,
             cut ? none : Text(after), cut ? none : Text(serial), cut ? none : user,
             Text(cut ? "reboot and relink" : "verification"),
             cut ? none : Text("updated and verified")},
            problem))
      return false;
  }
  return true;
}

// Each step runs only if the one before it succeeded, so a null db is never dereferenced, and
// problem holds the message of the step that failed. All rows go in within one transaction, which
// spares SQLite a commit for each of them. The database is closed on return, before a benchmark
// opens the file.
bool Fill(const std::string& where) {
  std::filesystem::create_directories(where);
  std::string problem;
  const std::unique_ptr<SqliteDatabase> db = SqliteDatabase::Open(JournalFilePath(where), problem);
  const bool filled =
      db && PrepareJournalSchema(*db, problem) &&
      InTransaction(
          *db, [&db](std::string& failure) { return InsertAll(*db, failure); }, problem);
  if (!filled) std::fprintf(stderr, "filling the journal failed: %s\n", problem.c_str());
  return filled;
}

// Read and printed, as update6210-cli history does into a file.
std::string Printed(HistoryText::Format format, const std::optional<std::string>& serial = {}) {
  // Opened at the first call and kept for all later ones, so neither the opening nor a disk's
  // speed weighs on each pass.
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  HistoryText text(format, sink);
  std::string problem;
  if (!ReadJournalHistory(
          folder, serial, [&text](const HistoryEntry& entry) { text.add(entry); }, problem)) {
    // A failed read ends the whole run, so that no time is reported for a partial history.
    std::abort();
  }
  return text.finish();
}

// The reading alone, with no formatting: what Table, Json and Csv take beyond this is the cost of
// printing. Counting the entries gives the callback a result that the compiler has to keep.
void ReadOnly(benchmark::State& state) {
  for (auto _ : state) {
    int entries = 0;
    std::string problem;
    ReadJournalHistory(
        folder, std::nullopt, [&entries](const HistoryEntry&) { ++entries; }, problem);
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void Table(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Printed(HistoryText::Format::Table));
  // A plain counter, shown beside the time as 100000; it is not divided by the time or the
  // iterations.
  state.counters["records"] = kRecords;
}
BENCHMARK(Table)->Unit(benchmark::kMillisecond)->Iterations(5);

void Json(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Printed(HistoryText::Format::Json));
}
BENCHMARK(Json)->Unit(benchmark::kMillisecond)->Iterations(5);

void Csv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Printed(HistoryText::Format::Csv));
}
BENCHMARK(Csv)->Unit(benchmark::kMillisecond)->Iterations(5);

// The table for a single serial number. 1054321 belongs to record 54321, a finished one, so one
// update out of 100,000 matches. The iteration count is left to the benchmark library here, unlike
// the fixed five passes of the others.
void OneUnit(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Printed(HistoryText::Format::Table, std::string("1054321")));
}
BENCHMARK(OneUnit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Handled before benchmark::Initialize sees the arguments; the folder is kept, as making it is
  // the purpose of this mode.
  if (argc == 3 && std::strcmp(argv[1], "--fill") == 0) return Fill(argv[2]) ? 0 : 1;
  // A writable array, because mkdtemp replaces the X characters in place with the name it made.
  char temporary[] = "/tmp/bench-history-XXXXXX";
  if (::mkdtemp(temporary) == nullptr) return 1;
  folder = temporary;
  const bool filled = Fill(folder);
  if (filled) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
  }
  // Reached after a failed filling too, so a half-made journal does not stay behind.
  std::filesystem::remove_all(folder);
  return filled ? 0 : 1;
}
