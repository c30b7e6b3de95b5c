#include "journal/ShopAddress.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <utility>
#include <vector>

const char kShopAddressOptionHelp[] =
    "The shop's PostgreSQL database that every bench's updates are copied to, as a URL "
    "(postgresql://user@host/database) or a libpq service name; also UPDATER_HISTORY_DB. "
    "Passwords by libpq's ways (~/.pgpass, PGPASSWORD). Not in the simulated mode.";

namespace {
constexpr char kEnvironmentVariable[] = "UPDATER_HISTORY_DB";
constexpr char kMasked[] = "********";

// libpq's quoting of a value in a connection string: the driver joins the options with spaces,
// so a value can never add an option of its own. Qt's driver turns every ';' into a space, so
// a value holding one is refused.
QString Quoted(QString value) {
  value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  value.replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool AddOption(ShopAddress& address, const QString& key, const QString& value, QString& problem) {
  static const QRegularExpression keyPattern(QStringLiteral("^[a-z_]+$"));
  if (!keyPattern.match(key).hasMatch() || value.contains(QLatin1Char(';'))) {
    problem = QStringLiteral("the option \"%1\" cannot be passed to the database").arg(key);
    return false;
  }
  address.options << key + QLatin1Char('=') + Quoted(value);
  return true;
}

// What keeps every wait on the server short when the address does not say otherwise: the
// connection, a write the server does not acknowledge, a server that went away while the
// program waits for an answer, a statement that waits on the server.
void AddDefaults(ShopAddress& address, const QStringList& given) {
  static const std::vector<std::pair<const char*, QString>> defaults{
      {"connect_timeout", QString::number(kShopConnectTimeoutSeconds)},
      {"tcp_user_timeout", QStringLiteral("10000")},
      {"keepalives_idle", QStringLiteral("5")},
      {"keepalives_interval", QStringLiteral("2")},
      {"keepalives_count", QStringLiteral("3")},
      {"options", QStringLiteral("-c statement_timeout=15000")},
  };
  QString unused;
  for (const auto& [key, value] : defaults)
    if (!given.contains(QLatin1String(key))) AddOption(address, QLatin1String(key), value, unused);
}

// The URL's parameters: the connection's own ones into their fields, the rest as options.
bool ReadParameters(const QUrl& url, ShopAddress& address, QString& problem) {
  QStringList given;
  const QUrlQuery query(url);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (key == QLatin1String("password")) {
      address.password = value;
    } else if (key == QLatin1String("user")) {
      address.user = value;
    } else if (key == QLatin1String("dbname")) {
      address.database = value;
    } else if (!AddOption(address, key, value, problem)) {
      return false;
    }
    given << key;
  }
  AddDefaults(address, given);
  return true;
}

QString Shown(QUrl url) {
  if (!url.password().isEmpty()) url.setPassword(QLatin1String(kMasked));
  QUrlQuery query(url);
  if (query.hasQueryItem(QStringLiteral("password"))) {
    query.removeAllQueryItems(QStringLiteral("password"));
    query.addQueryItem(QStringLiteral("password"), QLatin1String(kMasked));
    url.setQuery(query);
  }
  return url.toString();
}

bool ReadUrl(const QString& text, ShopAddress& address, QString& problem) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() ||
      (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
    problem = QStringLiteral("not a PostgreSQL connection URL (postgresql://user@host/database)");
    return false;
  }
  address = ShopAddress{};
  address.host = url.host(QUrl::FullyDecoded);
  address.port = url.port(-1);
  address.user = url.userName(QUrl::FullyDecoded);
  address.password = url.password(QUrl::FullyDecoded);
  address.database = url.path(QUrl::FullyDecoded).mid(1);
  address.shown = Shown(url);
  return ReadParameters(url, address, problem);
}
}  // namespace

bool ReadShopAddress(const QString& text, ShopAddress& address, QString& problem) {
  if (text.contains(QLatin1String("://"))) return ReadUrl(text, address, problem);
  static const QRegularExpression servicePattern(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  if (!servicePattern.match(text).hasMatch()) {
    problem = QStringLiteral(
        "neither a PostgreSQL connection URL (postgresql://user@host/database) nor a service "
        "name");
    return false;
  }
  address = ShopAddress{};
  address.shown = QStringLiteral("service ") + text;
  if (!AddOption(address, QStringLiteral("service"), text, problem)) return false;
  AddDefaults(address, {});
  return true;
}

QString ShopAddressSetting(const QString& optionValue) {
  if (!optionValue.isEmpty()) return optionValue;
  return qEnvironmentVariable(kEnvironmentVariable);
}
