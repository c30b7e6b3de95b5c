#pragma once

#include <QString>
#include <QStringList>

// Where a shop's PostgreSQL database is, as a libpq connection URL
// ("postgresql://user@host:port/dbname?sslmode=require") or the name of a service in libpq's
// service file. Credentials come by libpq's own conventions (~/.pgpass, the service file,
// PGPASSWORD); a password written into the URL is used but never shown.
struct ShopAddress {
  QString host;  // empty: libpq's default
  int port = -1;
  QString user;
  QString password;
  QString database;
  // "key='value'" libpq options for QSqlDatabase::setConnectOptions, each value quoted.
  QStringList options;
  // The address as messages show it, without any password.
  QString shown;
};

// The seconds a connection may take when the address names no connect_timeout: an unreachable
// server never holds an update up for longer. The address's other waits get short defaults as
// well (tcp_user_timeout, keepalives, a statement_timeout through libpq's options).
constexpr int kShopConnectTimeoutSeconds = 5;

// The help both front ends give for their --history-db option.
extern const char kShopAddressOptionHelp[];

// Reads `text`; false with `problem` when it is neither a PostgreSQL URL nor a service name.
bool ReadShopAddress(const QString& text, ShopAddress& address, QString& problem);

// The shop's database the program is told of: `optionValue` when given, else the environment
// variable UPDATER_HISTORY_DB; empty for none.
QString ShopAddressSetting(const QString& optionValue);
