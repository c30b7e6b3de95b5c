/*
 * Converts between std::string and QString around the journal's constructors and settings, and
 * hands the objects made to the caller.
 */
#include "JournalAdapter.h"

#include "journal/JournalFiles.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"

#include <QString>

std::unique_ptr<SqliteJournal> MakeJournal(bool simulated, const std::string& imagesFolder) {
  return std::make_unique<SqliteJournal>(JournalFolder(simulated),
                                         QString::fromStdString(imagesFolder));
}

std::unique_ptr<ShopHistory> MakeShop(const std::string& historyDb, std::string& problem) {
  QString why;
  std::unique_ptr<ShopHistory> shop =
      MakeShopHistory(ShopAddressSetting(QString::fromStdString(historyDb)), why);
  // Assigned on every call, so a text left in `problem` by an earlier step does not survive.
  problem = why.toStdString();
  return shop;
}
