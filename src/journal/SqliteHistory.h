#pragma once

#include "journal/HistoryEntry.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <string>

// Reads the history of a journal on SQLite through SQLite's own interface, on the connection
// Qt opened: a hundred thousand records take a fraction of a second, where reading them value
// by value through Qt SQL takes most of one. Empty when `db` is not an SQLite connection;
// otherwise whether the reading succeeded (`problem` says why not).
std::optional<bool> ReadSqliteHistory(QSqlDatabase& db,
                                      const std::optional<std::string>& serialNumber,
                                      const std::function<void(const HistoryEntry&)>& each,
                                      QString& problem);
