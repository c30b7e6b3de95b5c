// How a shop's database is named: URLs and service names into the driver's fields and libpq
// options, a password never shown, and nothing that could add an option of its own.
#include "journal/ShopAddress.h"

#include <gtest/gtest.h>

namespace {

// The short waits an address gets when it names none of them.
QStringList Waits(const QStringList& before = {}) {
  return before + QStringList{"connect_timeout='5'",  "tcp_user_timeout='10000'",
                              "keepalives_idle='5'",  "keepalives_interval='2'",
                              "keepalives_count='3'", "options='-c statement_timeout=15000'"};
}

TEST(ShopAddress, UrlsAndServiceNamesBecomeFieldsAndQuotedOptions) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* database;
    QStringList options;
    const char* shown;
  };
  const std::vector<Case> cases{
      {"postgresql://bench:s3cret@db.shop:5433/history?sslmode=require", "db.shop", 5433, "bench",
       "s3cret", "history", Waits({"sslmode='require'"}),
       "postgresql://bench:********@db.shop:5433/history?sslmode=require"},
      {"postgres://bench@/history?host=/run/pg&password=p%40ss", "", -1, "bench", "p@ss", "history",
       Waits({"host='/run/pg'"}), "postgres://bench@/history?host=/run/pg&password=********"},
      {"postgresql://db.shop/history?connect_timeout=2", "db.shop", -1, "", "", "history",
       QStringList{"connect_timeout='2'"} + Waits().mid(1),
       "postgresql://db.shop/history?connect_timeout=2"},
      // A value with a quote and a space stays one value.
      {"postgresql://db.shop/h?application_name=a'b%20password=x", "db.shop", -1, "", "", "h",
       Waits({"application_name='a\\'b password=x'"}),
       "postgresql://db.shop/h?application_name=a'b password=x"},
      {"shop-history", "", -1, "", "", "", Waits({"service='shop-history'"}),
       "service shop-history"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShopAddress address;
    QString problem;
    ASSERT_TRUE(ReadShopAddress(QString::fromUtf8(c.text), address, problem))
        << problem.toStdString();
    EXPECT_EQ(address.host.toStdString(), c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.user.toStdString(), c.user);
    EXPECT_EQ(address.password.toStdString(), c.password);
    EXPECT_EQ(address.database.toStdString(), c.database);
    EXPECT_EQ(address.options, c.options);
    EXPECT_EQ(address.shown.toStdString(), c.shown);
  }
}

TEST(ShopAddress, AnythingElseIsRefused) {
  for (const char* text :
       {"mysql://db.shop/history", "shop history", "",
        "postgresql://db.shop/h?sslmode=require;password=x", "postgresql://db.shop/h?Bad-Key=1"}) {
    SCOPED_TRACE(text);
    ShopAddress address;
    QString problem;
    EXPECT_FALSE(ReadShopAddress(QString::fromUtf8(text), address, problem));
    EXPECT_FALSE(problem.isEmpty());
  }
}

TEST(ShopAddress, OptionComesBeforeTheEnvironment) {
  qputenv("UPDATER_HISTORY_DB", "from-environment");
  EXPECT_EQ(ShopAddressSetting(QStringLiteral("given")), QStringLiteral("given"));
  EXPECT_EQ(ShopAddressSetting(QString()), QStringLiteral("from-environment"));
  qunsetenv("UPDATER_HISTORY_DB");
  EXPECT_TRUE(ShopAddressSetting(QString()).isEmpty());
}

}  // namespace
