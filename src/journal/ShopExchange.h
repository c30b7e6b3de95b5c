#pragma once

#include "PgDatabase.h"
#include "RecordCopy.h"
#include "SqlDatabase.h"

#include "core/UnfinishedUpdate.h"
#include "journal/ShopAddress.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What passes between a bench's journal (`local`) and its shop's database (`shop`): the bench's
// journal is the truth, the shop's copy follows it, and the shop's open records of other benches
// come back to be finished here.

// Connects to the shop and gives its database the journal's tables (one program at a time makes
// or upgrades them). Null with `problem`.
std::unique_ptr<PgDatabase> OpenShop(const ShopAddress& address, const std::atomic<bool>* stop,
                                     std::string& problem);

// The bench's records that the shop does not hold in their latest revision, apart from
// `except` (a record the shop need not see yet), oldest first, with the revision each has.
using Revisions = std::vector<std::pair<std::string, std::int64_t>>;
bool ListWaiting(SqlDatabase& local, const std::string& except, Revisions& waiting,
                 std::string& problem);
// Copies `waiting` to the shop, with their steps; each is marked sent in `local` once the shop
// committed it.
bool SendWaiting(SqlDatabase& local, SqlDatabase& shop, const Revisions& waiting,
                 std::string& problem);

// Takes the shop's newer copies of the bench's open records (finished on another bench).
bool RefreshOpen(SqlDatabase& local, SqlDatabase& shop, std::string& problem);

// A record open in the shop, with what it takes to finish it on this bench.
struct ShopRecord {
  UnfinishedUpdate record;
  RecordCopy copy;
  bool underWay = false;  // its bench's program holds it (HoldRunning): its update runs there
};

// The update of record `id` runs on this bench: `shop`'s session holds the record's advisory
// lock until ReleaseRunning() or until the session ends (a killed program, a lost connection),
// so that other benches see it under way. False with `problem`.
bool HoldRunning(SqlDatabase& shop, const std::string& id, std::string& problem);
bool ReleaseRunning(SqlDatabase& shop, const std::string& id, std::string& problem);
// The shop's open records that `local` does not hold: updates cut on other benches.
bool ReadOpenElsewhere(SqlDatabase& local, SqlDatabase& shop, std::vector<ShopRecord>& records,
                       std::string& problem);

// Takes `copy` (from the shop) into `local`, unless `local` is further along, and marks it sent.
bool TakeShopCopy(SqlDatabase& local, const RecordCopy& copy, std::string& problem);
