#pragma once

#include "core/ShopRemarkKind.h"
#include "journal/HistoryEntry.h"
#include "journal/ShopAddress.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// A shop's history on its PostgreSQL database, shared by its benches: the bench's journal
// records copied there once they are written, and the open records of every bench brought
// back, so that an update cut on one bench can be finished on another. The database gets the
// journal's tables on first use, in the same versions: a newer program upgrades them in place,
// an older one refuses them.
//
// The bench's journal stays first: it sends its records from an outbox on a thread of its own
// (SqliteJournal::setShop), so that the shop's server never holds up the window, the command
// line or an update; a server that cannot be reached only leaves the records waiting in the
// journal, marked as not sent, and is tried again a minute later.
class PgDatabase;

class ShopHistory {
 public:
  explicit ShopHistory(ShopAddress address);
  ShopHistory(const ShopHistory&) = delete;
  ShopHistory& operator=(const ShopHistory&) = delete;

  // Told once each time the server stops answering: one line with the address (no password)
  // and the reason; `answered` when it answers again. Both are called on the outbox's thread:
  // a front end hands them on to its own thread.
  void setNotice(std::function<void(const std::string&)> notice,
                 std::function<void()> answered = {});
  // Told of each remark: one line with the address (no password), on the thread that made it.
  void setRemark(std::function<void(ShopRemarkKind, const std::string&)> remark);
  const ShopAddress& address() const { return address_; }
  const std::string& shown() const { return address_.shown; }
  // "shop history <address>: <reason>" in one line.
  std::string problemText(const std::string& reason) const;

  // The shop's records, newest first, as the journal's history hands them, read on the calling
  // thread (every wait on the server bounded). False with `problem`.
  bool history(const std::optional<std::string>& serialNumber,
               const std::function<void(const HistoryEntry&)>& each, std::string& problem);

  // What the outbox tells: that the server failed (`reason`), or answers again; a remark.
  void tellFailed(const std::string& reason) const;
  void tellAnswered() const;
  void tellRemark(ShopRemarkKind kind, const std::string& text) const;
  // Tells that `shop`'s connection is not encrypted, when it is not and leaves this computer.
  void tellWhetherEncrypted(const PgDatabase& shop) const;

 private:
  ShopAddress address_;
  mutable std::mutex mutex_;  // the notices are set on one thread and called on another
  std::function<void(const std::string&)> notice_;
  std::function<void()> answered_;
  std::function<void(ShopRemarkKind, const std::string&)> remark_;
};

// The remark on a connection that is not encrypted.
extern const char kUnencryptedRemark[];

// The shop's history named by `setting` (a URL or service name, see ShopAddressSetting());
// empty when `setting` is, and with `problem` when it names no database.
std::unique_ptr<ShopHistory> MakeShopHistory(const std::string& setting, std::string& problem);

// "shop history postgresql://bench@host/shop: <reason>" in one line.
std::string ShopProblemText(const ShopAddress& address, const std::string& reason);
