// A journal file of arbitrary bytes, as a damaged disk or another program could leave it:
// opened, its schema read and upgraded, its history and open records read, without a fault.
#include "JournalSchema.h"
#include "JournalStore.h"
#include "SqliteDatabase.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    char folder[] = "/tmp/journal-schema-fuzz-XXXXXX";
    return std::string(::mkdtemp(folder) != nullptr ? folder : "/tmp") + "/journal.sqlite";
  }();
  for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::string problem;
  const std::unique_ptr<SqliteDatabase> db = SqliteDatabase::Open(path, problem);
  if (!db || !PrepareJournalSchema(*db, problem)) return 0;
  JournalStore store(*db);
  std::size_t seen = 0;
  store.history(
      std::nullopt, [&seen](const HistoryEntry&) { ++seen; }, problem);
  store.unfinished(problem);
  return 0;
}
