#pragma once

// THE ONE PLACE where the start-up meets the journal's own string types. Everything else of the
// start-up holds std::string; once the journal takes std::string, these become plain calls.

#include <memory>
#include <string>

class ShopHistory;
class SqliteJournal;

// The journal of the real units, or the simulated mode's own, reading the images' checksums in
// `imagesFolder`.
std::unique_ptr<SqliteJournal> MakeJournal(bool simulated, const std::string& imagesFolder);
// The shop's history that `historyDb` (or, when it is empty, UPDATER_HISTORY_DB) names; empty
// when neither names one, and with `problem` when the one named is no database.
std::unique_ptr<ShopHistory> MakeShop(const std::string& historyDb, std::string& problem);
