#pragma once

#include <string>
#include <utility>
#include <vector>

// Where a shop's PostgreSQL database is, as a libpq connection URL
// ("postgresql://user@host:port/dbname?sslmode=require") or the name of a service in libpq's
// service file. The text goes to libpq as it stands, and libpq's own parser checks it.
// Credentials come by libpq's own conventions (~/.pgpass, the service file, PGPASSWORD); a
// password written into the URL is used but never shown.
struct ShopAddress {
  std::string text;        // the URL or service name as given
  bool isService = false;  // `text` names a service
  // The settings libpq reads from the text (for a service name: "service"), passwords among
  // them.
  std::vector<std::pair<std::string, std::string>> settings;
  // The keywords and values the connection hands libpq, in order, the later overriding the
  // earlier: the short waits the text names none of, then the text itself ("dbname", which
  // libpq expands, or "service"), then the texts' encoding.
  std::vector<std::pair<std::string, std::string>> keywords;
  // The address as messages show it, with every password-like setting masked.
  std::string shown;
};

// The seconds a connection may take when the address names no connect_timeout: an unreachable
// server never holds the shop's copy up for longer. The address's other waits get short
// defaults as well (tcp_user_timeout, keepalives, a statement_timeout through libpq's options).
constexpr int kShopConnectTimeoutSeconds = 5;

// The help both front ends give for their --history-db option.
extern const char kShopAddressOptionHelp[];

// Reads `text`; false with `problem` when it is neither a PostgreSQL URL that libpq takes nor
// a service name.
bool ReadShopAddress(const std::string& text, ShopAddress& address, std::string& problem);

// The value of `key` among `address.settings`; empty when the text sets none.
std::string ShopSetting(const ShopAddress& address, const std::string& key);

// The shop's database the program is told of: `optionValue` when given, else the environment
// variable UPDATER_HISTORY_DB; empty for none.
std::string ShopAddressSetting(const std::string& optionValue);
