/*
 * Reads update history from the shop's database and passes on remarks, failures and recoveries
 * through callbacks. MakeShopHistory turns the setting into an address once, and each history call
 * then opens a connection of its own that lasts until the call returns. The callbacks are set and
 * called under one mutex, so a callback must not call back into a setter or a tell method of the
 * same object.
 */
#include "journal/ShopHistory.h"

#include "JournalStore.h"
#include "PgDatabase.h"
#include "ShopExchange.h"

namespace {
constexpr char kStaysInJournal[] = "; the records stay in this bench's journal and are sent later";

// Runs of spaces, tabs and line ends as one space, none at either end.
std::string OneLine(const std::string& text) {
  std::string line;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // A gap is only noted here and written before the next visible character, so a trailing one
      // is dropped. A gap before any text is not noted at all: "  a \n b " becomes "a b".
      space = !line.empty();
    } else {
      if (space) line += ' ';
      space = false;
      line += c;
    }
  }
  return line;
}
}  // namespace

const char kUnencryptedRemark[] =
    "the connection is not encrypted: give sslmode=require, or verify-full, in the address";

std::string ShopProblemText(const ShopAddress& address, const std::string& reason) {
  return OneLine("shop history " + address.shown + ": " + reason);
}

std::unique_ptr<ShopHistory> MakeShopHistory(const std::string& setting, std::string& problem) {
  // Null without touching `problem` means that no shop is set; null after a failed ReadShopAddress
  // means that the setting could not be used.
  if (setting.empty()) return nullptr;
  ShopAddress address;
  if (!ReadShopAddress(setting, address, problem)) return nullptr;
  return std::make_unique<ShopHistory>(std::move(address));
}

ShopHistory::ShopHistory(ShopAddress address) : address_(std::move(address)) {}

void ShopHistory::setNotice(std::function<void(const std::string&)> notice,
                            std::function<void()> answered) {
  const std::lock_guard<std::mutex> lock(mutex_);
  notice_ = std::move(notice);
  answered_ = std::move(answered);
}

void ShopHistory::setRemark(std::function<void(ShopRemarkKind, const std::string&)> remark) {
  const std::lock_guard<std::mutex> lock(mutex_);
  remark_ = std::move(remark);
}

std::string ShopHistory::problemText(const std::string& reason) const {
  return ShopProblemText(address_, reason);
}

bool ShopHistory::history(const std::optional<std::string>& serialNumber,
                          const std::function<void(const HistoryEntry&)>& each,
                          std::string& problem) {
  // No stop flag is given, so this connection cannot be ended early through one. `each` runs on
  // the calling thread.
  const std::unique_ptr<PgDatabase> shop = OpenShop(address_, nullptr, problem);
  if (!shop) return false;
  tellWhetherEncrypted(*shop);
  return JournalStore(*shop).history(serialNumber, each, problem);
}

void ShopHistory::tellFailed(const std::string& reason) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (notice_) notice_(problemText(reason) + kStaysInJournal);
}

void ShopHistory::tellAnswered() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (answered_) answered_();
}

void ShopHistory::tellRemark(ShopRemarkKind kind, const std::string& text) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (remark_) remark_(kind, problemText(text));
}

void ShopHistory::tellWhetherEncrypted(const PgDatabase& shop) const {
  if (!shop.encryptedOrLocal()) tellRemark(ShopRemarkKind::Unencrypted, kUnencryptedRemark);
}
