#pragma once

#include "PgDatabase.h"
#include "RecordCopy.h"
#include "SqlDatabase.h"

#include "core/UnfinishedUpdate.h"
#include "journal/ShopAddress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What passes between a bench's journal (`local`) and its shop's database (`shop`): the bench's
// journal is the truth, the shop's copy follows it, and the shop's open records of other benches
// come back to be finished here.

// Told of a record left out and why, in one line: refused by the shop, damaged.
using RecordRemark = std::function<void(const std::string&)>;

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
// committed it. One that the shop refuses for its values, or that `local` holds damaged, is
// marked refused in `local` with the reason, told to `remark`, and the others go on; it waits
// again once it changes.
bool SendWaiting(SqlDatabase& local, SqlDatabase& shop, const Revisions& waiting,
                 const RecordRemark& remark, std::string& problem);

// Takes the shop's newer copies of the bench's open records (finished on another bench); a
// damaged copy is told to `remark` and left.
bool RefreshOpen(SqlDatabase& local, SqlDatabase& shop, const RecordRemark& remark,
                 std::string& problem);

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
// The shop's open records that `local` does not hold: updates cut on other benches, read a page
// at a time. A damaged one is told to `remark` and not offered.
bool ReadOpenElsewhere(SqlDatabase& local, SqlDatabase& shop, std::vector<ShopRecord>& records,
                       const RecordRemark& remark, std::string& problem);

// Takes `copy` (from the shop) into `local`, unless `local` is further along, and marks it sent.
bool TakeShopCopy(SqlDatabase& local, const RecordCopy& copy, std::string& problem);
