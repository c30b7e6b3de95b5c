/*
 * Moves update records between a bench's journal and the shop's database, over two connections the
 * caller owns. Outgoing records are listed by revision, copied one at a time and marked locally as
 * sent or refused, and those marks decide what the next listing gives. Incoming copies are read
 * whole from the shop before TakeShopCopy writes them locally. Advisory locks held by the shop
 * session show which records are being updated: HoldRunning takes one, and ReadOpenElsewhere
 * probes for it. A failure ends the call with `problem`, and marks already made for earlier
 * records are not undone here.
 */
#include "ShopExchange.h"

#include "JournalSchema.h"
#include "JournalStore.h"

#include <utility>

namespace {
// The advisory lock of a record, from its identifier (the one '?').
constexpr char kRecordLockKey[] = "hashtextextended(?, 0)";

// Whether another session holds record `id`'s lock: a shared try takes it when none does, and
// gives it back at once.
bool HeldElsewhere(SqlDatabase& shop, const std::string& id, bool& held, std::string& problem) {
  held = false;
  if (!shop.hasAdvisoryLocks()) return true;
  bool taken = false;
  // A shared try lets two benches probe one record at once without taking each other for its
  // holder, while the exclusive lock of HoldRunning makes it fail. PostgreSQL grants a session
  // what it already holds, so a record held by this same session reads as not held.
  if (!shop.run(
          "SELECT CASE WHEN pg_try_advisory_lock_shared(" + std::string(kRecordLockKey) +
              ") THEN 1 ELSE 0 END",
          {SqlValue::Text(id)}, [&taken](const SqlRow& row) { taken = row.number(0) == 1; },
          problem))
    return false;
  held = !taken;
  return !taken || shop.run("SELECT pg_advisory_unlock_shared(" + std::string(kRecordLockKey) + ")",
                            {SqlValue::Text(id)}, problem);
}
// Makes one program at a time create or upgrade the tables.
constexpr char kSchemaLock[] = "62100";

bool PrepareShared(SqlDatabase& db, std::string& problem) {
  // Waits while another program has the lock. It belongs to the session, not to a transaction, so
  // it is given back below even when the preparation fails.
  if (!db.run(std::string("SELECT pg_advisory_lock(") + kSchemaLock + ")", {}, problem))
    return false;
  const bool prepared = PrepareJournalSchema(db, problem);
  // Kept apart so that a failed unlock does not overwrite the reason the preparation failed.
  std::string unlockProblem;
  const bool unlocked =
      db.run(std::string("SELECT pg_advisory_unlock(") + kSchemaLock + ")", {}, unlockProblem);
  if (prepared && !unlocked) problem = unlockProblem;
  return prepared && unlocked;
}

// The identifiers and revisions a query gives.
bool Identifiers(SqlDatabase& db, const std::string& sql, const SqlValues& values, Revisions& out,
                 std::string& problem) {
  out.clear();
  std::string id;
  return db.run(
      sql, values,
      [&](const SqlRow& row) {
        row.text(0, id);
        out.emplace_back(id, row.number(1));
      },
      problem);
}

bool MarkSent(SqlDatabase& local, const std::string& id, std::int64_t revision,
              std::string& problem) {
  // Marks a revision, not the record as a whole: with 5 marked as sent, a change to revision 6
  // makes ListWaiting give the record again.
  return local.run("UPDATE update_records SET sent_revision = ? WHERE id = ?",
                   {SqlValue::Integer(revision), SqlValue::Text(id)}, problem);
}

// The longest reason kept with a refused record.
constexpr std::size_t kRefusalCharacters = 1000;

bool MarkRefused(SqlDatabase& local, const std::string& id, std::int64_t revision,
                 const std::string& reason, std::string& problem) {
  return local.run("UPDATE update_records SET refused_revision = ?, shop_refusal = ? WHERE id = ?",
                   {SqlValue::Integer(revision),
                    SqlValue::Text(reason.substr(0, kRefusalCharacters)), SqlValue::Text(id)},
                   problem);
}

// One waiting record to the shop. A record that the shop refuses for its values, or that the
// journal cannot read whole, is marked refused at its revision with the reason and `refused`
// set: the others go on, and it is tried again once it changes.
bool SendOne(SqlDatabase& local, SqlDatabase& shop,
             const std::pair<std::string, std::int64_t>& record, std::string& refused,
             std::string& problem) {
  refused.clear();
  // The failure kind stays until it is forgotten. Without this, a refusal of an earlier record
  // could make a failure of another kind here pass for a refusal.
  shop.forgetFailure();
  CopiedRecord copied;
  std::string reason;
  // The revision the copy reports is marked, not the listed one, as the record may have changed
  // since the listing.
  if (CopyRecord(local, shop, record.first, copied, reason))
    return MarkSent(local, record.first, copied.revision, problem);
  // Any other failure may meet the next record too, so the batch ends and this record stays
  // unmarked, still waiting.
  if (!copied.damaged && shop.failure() != SqlFailure::Values) {
    problem = reason;
    return false;
  }
  refused = copied.damaged ? reason : "record " + record.first + " was refused: " + reason;
  // The listed revision is marked: if 4 was listed and the record has since become 5, it is still
  // listed again.
  return MarkRefused(local, record.first, record.second, reason, problem);
}
}  // namespace

std::unique_ptr<PgDatabase> OpenShop(const ShopAddress& address, const std::atomic<bool>* stop,
                                     std::string& problem) {
  std::unique_ptr<PgDatabase> shop = PgDatabase::Connect(address, stop, problem);
  // A null result is the caller's one sign of failure, so a connection whose tables could not be
  // prepared is not handed out.
  if (shop && !PrepareShared(*shop, problem)) shop.reset();
  return shop;
}

bool ListWaiting(SqlDatabase& local, const std::string& except, Revisions& waiting,
                 std::string& problem) {
  // Both marks must lie behind the revision. At revision 7 with 5 sent and 7 refused, the record
  // is left out; at revision 8 it is listed again.
  return Identifiers(local,
                     "SELECT id, revision FROM update_records WHERE revision > sent_revision "
                     "AND revision > refused_revision AND id <> ? ORDER BY started_ms",
                     {SqlValue::Text(except)}, waiting, problem);
}

bool SendWaiting(SqlDatabase& local, SqlDatabase& shop, const Revisions& waiting,
                 const RecordRemark& remark, std::string& problem) {
  std::string refused;
  for (const auto& record : waiting) {
    if (!SendOne(local, shop, record, refused, problem)) return false;
    if (!refused.empty() && remark) remark(refused + "; it stays in this bench's journal");
  }
  return true;
}

bool TakeShopCopy(SqlDatabase& local, const RecordCopy& copy, std::string& problem) {
  bool replaced = false;
  if (!WriteRecordCopy(local, copy, replaced, problem)) return false;
  // A copy that replaced the local record came from the shop and need not go back. If the local
  // record was kept, its sent mark is left alone, so a newer local revision still counts as
  // waiting.
  return !replaced || MarkSent(local, copy.record[RecordColumn::Id].text, copy.revision(), problem);
}

bool RefreshOpen(SqlDatabase& local, SqlDatabase& shop, const RecordRemark& remark,
                 std::string& problem) {
  // The list is read to its end before any record is replaced, so the writes below do not run
  // inside the query that feeds them.
  Revisions localOpen;
  if (!Identifiers(local, "SELECT id, revision FROM update_records WHERE state = ?",
                   {SqlValue::Text(kOpenState)}, localOpen, problem))
    return false;
  RecordCopy copy;
  for (const auto& record : localOpen) {
    Revisions held;
    if (!Identifiers(shop, "SELECT id, revision FROM update_records WHERE id = ?",
                     {SqlValue::Text(record.first)}, held, problem))
      return false;
    // Not in the shop yet, so there is nothing to take. Asking first keeps this ordinary case
    // apart from a failed read.
    if (held.empty()) continue;
    bool damaged = false;
    std::string reason;
    if (!ReadRecordCopy(shop, record.first, copy, reason, &damaged)) {
      if (!damaged) {
        problem = reason;
        return false;
      }
      if (remark) remark("the shop's copy of " + reason + ": not taken");
      continue;
    }
    if (!TakeShopCopy(local, copy, problem)) return false;
  }
  return true;
}

bool HoldRunning(SqlDatabase& shop, const std::string& id, std::string& problem) {
  bool taken = false;
  // Tries without waiting, so a record held elsewhere gives false at once. PostgreSQL counts
  // repeated takes by one session, so each success needs its own ReleaseRunning.
  if (!shop.run(
          "SELECT CASE WHEN pg_try_advisory_lock(" + std::string(kRecordLockKey) +
              ") THEN 1 ELSE 0 END",
          {SqlValue::Text(id)}, [&taken](const SqlRow& row) { taken = row.number(0) == 1; },
          problem))
    return false;
  if (!taken) problem = "record " + id + " is held by another bench's program";
  return taken;
}

bool ReleaseRunning(SqlDatabase& shop, const std::string& id, std::string& problem) {
  // Must run on the session that took the lock, since no other session can release it.
  return shop.run("SELECT pg_advisory_unlock(" + std::string(kRecordLockKey) + ")",
                  {SqlValue::Text(id)}, problem);
}

bool ReadOpenElsewhere(SqlDatabase& local, SqlDatabase& shop, std::vector<ShopRecord>& records,
                       const RecordRemark& remark, std::string& problem) {
  records.clear();
  JournalStore bench(local);
  std::string failure;
  const auto tellDamaged = [&remark](const std::string& id, const std::string& damage) {
    if (remark) remark("record " + id + " is damaged: " + damage + ": not offered");
  };
  // Each open record is taken as it is read, so that only those of other benches are kept.
  const bool read = JournalStore(shop).unfinished(
      [&](UnfinishedUpdate record) {
        // The handler cannot stop the reading, so after a first failure the remaining records are
        // passed over and `failure` is looked at once the reading ends.
        if (!failure.empty()) return;
        bool held = false;
        if (!bench.holds(record.id, held, failure) || held) return;
        ShopRecord found;
        bool damaged = false;
        std::string reason;
        if (!ReadRecordCopy(shop, record.id, found.copy, reason, &damaged)) {
          if (damaged && remark) remark(reason + ": not offered");
          if (!damaged) failure = reason;
          return;
        }
        if (!HeldElsewhere(shop, record.id, found.underWay, failure)) return;
        // Moved only here, because the calls above still need record.id.
        found.record = std::move(record);
        records.push_back(std::move(found));
      },
      tellDamaged, problem);
  if (!read) return false;
  if (failure.empty()) return true;
  // On false, `records` may still contain what was found before the failure.
  problem = failure;
  return false;
}
