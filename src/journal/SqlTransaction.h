#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Runs `work` in one transaction on `db`: committed when it returns true, rolled back when it
// returns false or the commit fails. False with `problem` (the database's reason, or what
// `work` set) when nothing was kept.
bool InTransaction(QSqlDatabase& db, const std::function<bool(QString& problem)>& work,
                   QString& problem);
