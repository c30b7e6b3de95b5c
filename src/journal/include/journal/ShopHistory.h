#pragma once

#include "core/UnfinishedUpdate.h"
#include "journal/HistoryEntry.h"
#include "journal/ShopAddress.h"

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A shop's history on its PostgreSQL database, shared by its benches: the bench's journal
// records copied there once they are written, and the open records of every bench brought
// back, so that an update cut on one bench can be finished on another. The database gets the
// journal's tables on first use, in the same versions: a newer program upgrades them in place,
// an older one refuses them.
//
// The bench's journal stays first: the shop's copy follows it, and a server that cannot be
// reached only leaves the records waiting in the journal, marked as not sent. After a failure
// the server is left alone for a while, so that a dead server costs an update at most one
// connection time-out. Used on one thread.
class ShopHistory {
 public:
  explicit ShopHistory(ShopAddress address);
  ~ShopHistory();
  ShopHistory(const ShopHistory&) = delete;
  ShopHistory& operator=(const ShopHistory&) = delete;

  // Told once each time the server stops answering: one line with the address (no password)
  // and the reason; `answered` when it answers again.
  void setNotice(std::function<void(const std::string&)> notice,
                 std::function<void()> answered = {});
  const QString& shown() const;
  // "shop history <address>: <reason>" in one line.
  QString problemText(const QString& reason) const;

  // Copies the records of the bench's journal `local` that the shop does not hold in their
  // latest revision, with their steps, apart from `except` (a record the shop need not see
  // yet); each is marked sent in `local` once the server committed it. With `refresh`, first
  // takes the shop's newer copies of the bench's open records (finished on another bench).
  // False when the server could not be used (the notice said why) or was left alone.
  bool exchange(QSqlDatabase& local, const QString& except, bool refresh);

  // The shop's open records that the bench's journal `local` does not hold: updates cut on
  // other benches. Empty when the server could not be used.
  std::vector<UnfinishedUpdate> openElsewhere(QSqlDatabase& local);
  // Takes the shop's record `id`, with its steps, into `local`, to finish it here.
  bool fetch(QSqlDatabase& local, const std::string& id, QString& problem);

  // Connects and prepares the tables. False with `problem`.
  bool connect(QString& problem);
  // The shop's records, newest first, as the journal's history hands them.
  bool history(const std::optional<std::string>& serialNumber,
               const std::function<void(const HistoryEntry&)>& each, QString& problem);

 private:
  bool available() const;
  bool refreshOpen(QSqlDatabase& local, QString& problem);
  bool send(QSqlDatabase& local, const QString& except, QString& problem);
  void failed(const QString& problem);
  void disconnect();
  QSqlDatabase database() const;

  ShopAddress address_;
  QString connection_;
  std::function<void(const std::string&)> notice_;
  std::function<void()> answered_;
  std::optional<std::chrono::steady_clock::time_point> failedAt_;
};

// The shop's history named by `setting` (a URL or service name, see ShopAddressSetting());
// empty when `setting` is, and with `problem` when it names no database.
std::unique_ptr<ShopHistory> MakeShopHistory(const QString& setting, QString& problem);

// "shop history postgresql://bench@host/shop: <reason>" in one line.
QString ShopProblemText(const ShopAddress& address, const QString& reason);
