// How a shop's database is named: URLs and service names handed to libpq as they stand and
// read by libpq's own parser, a password never shown, and nothing that could add a setting of
// its own.
#include "PortableTest.h"
#include "journal/ShopAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Keywords = std::vector<std::pair<std::string, std::string>>;

// What libpq is handed: the short waits the text names none of (all but `given`), then the
// text under `textKeyword`, then the encoding of the unit's texts.
Keywords Handed(const char* textKeyword, const std::string& text, const std::string& given = "") {
  const Keywords waits{{"connect_timeout", "5"},  {"tcp_user_timeout", "10000"},
                       {"keepalives_idle", "5"},  {"keepalives_interval", "2"},
                       {"keepalives_count", "3"}, {"options", "-c statement_timeout=15000"}};
  Keywords keywords;
  for (const auto& wait : waits)
    if (wait.first != given) keywords.push_back(wait);
  keywords.emplace_back(textKeyword, text);
  keywords.emplace_back("client_encoding", "UTF8");
  return keywords;
}

TEST(ShopAddress, UrlsAndServiceNamesGoToLibpqAsTheyStand) {
  struct Case {
    std::string text;
    // libpq's reading of the text
    const char* host;
    const char* port;
    const char* user;
    const char* password;
    const char* database;
    std::pair<std::string, std::string> other;  // one more setting, when not empty
    std::string given;                          // a wait the text names itself
    const char* shown;
  };
  const std::vector<Case> cases{
      {"postgresql://bench:s3cret@db.shop:5433/history?sslmode=require",
       "db.shop",
       "5433",
       "bench",
       "s3cret",
       "history",
       {"sslmode", "require"},
       "",
       "postgresql://bench:********@db.shop:5433/history?sslmode=require"},
      {"postgres://bench@/history?host=/run/pg&password=p%40ss",
       "/run/pg",
       "",
       "bench",
       "p@ss",
       "history",
       {},
       "",
       "postgres://bench@/history?host=/run/pg&password=********"},
      {"postgresql://db.shop/history?connect_timeout=2",
       "db.shop",
       "",
       "",
       "",
       "history",
       {"connect_timeout", "2"},
       "connect_timeout",
       "postgresql://db.shop/history?connect_timeout=2"},
      // A value with a quote and a space stays one value.
      {"postgresql://db.shop/h?application_name=a'b%20password%3Dx",
       "db.shop",
       "",
       "",
       "",
       "h",
       {"application_name", "a'b password=x"},
       "",
       "postgresql://db.shop/h?application_name=a'b%20password%3Dx"},
      // Every setting libpq takes as a password, however the URL spells its name.
      {"postgresql://u:pw@h/db?sslpassword=k&pass%77ord=x",
       "h",
       "",
       "u",
       "x",
       "db",
       {"sslpassword", "k"},
       "",
       "postgresql://u:********@h/db?sslpassword=********&pass%77ord=********"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShopAddress address;
    std::string problem;
    ASSERT_TRUE(ReadShopAddress(c.text, address, problem)) << problem;
    EXPECT_EQ(ShopSetting(address, "host"), c.host);
    EXPECT_EQ(ShopSetting(address, "port"), c.port);
    EXPECT_EQ(ShopSetting(address, "user"), c.user);
    EXPECT_EQ(ShopSetting(address, "password"), c.password);
    EXPECT_EQ(ShopSetting(address, "dbname"), c.database);
    if (!c.other.first.empty()) {
      EXPECT_EQ(ShopSetting(address, c.other.first), c.other.second);
    }
    EXPECT_EQ(address.keywords, Handed("dbname", c.text, c.given));
    EXPECT_EQ(address.shown, c.shown);
  }
}

TEST(ShopAddress, ServiceNameIsLibpqsServiceSetting) {
  ShopAddress address;
  std::string problem;
  ASSERT_TRUE(ReadShopAddress("shop-history", address, problem)) << problem;
  EXPECT_TRUE(address.isService);
  EXPECT_EQ(ShopSetting(address, "service"), "shop-history");
  EXPECT_EQ(address.keywords, Handed("service", "shop-history"));
  EXPECT_EQ(address.shown, "service shop-history");
}

TEST(ShopAddress, AnythingElseIsRefused) {
  for (const char* text :
       {"mysql://db.shop/history", "shop history", "",
        "postgresql://db.shop/h?sslmode=require;password=x", "postgresql://db.shop/h?Bad-Key=1",
        "postgresql://db.shop/h?application_name=a'b%20password=x"}) {
    SCOPED_TRACE(text);
    ShopAddress address;
    std::string problem;
    EXPECT_FALSE(ReadShopAddress(text, address, problem));
    EXPECT_FALSE(problem.empty());
  }
}

TEST(ShopAddress, OptionComesBeforeTheEnvironment) {
  SetEnvironment("UPDATER_HISTORY_DB", "from-environment");
  EXPECT_EQ(ShopAddressSetting("given"), "given");
  EXPECT_EQ(ShopAddressSetting(std::string()), "from-environment");
  UnsetEnvironment("UPDATER_HISTORY_DB");
  EXPECT_TRUE(ShopAddressSetting(std::string()).empty());
}

}  // namespace
