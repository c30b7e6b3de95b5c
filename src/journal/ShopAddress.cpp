#include "journal/ShopAddress.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <set>

const char kShopAddressOptionHelp[] =
    "The shop's PostgreSQL database that every bench's updates are copied to, as a URL "
    "(postgresql://user@host/database) or a libpq service name; also UPDATER_HISTORY_DB. "
    "Passwords by libpq's ways (~/.pgpass, PGPASSWORD). Not in the simulated mode.";

namespace {
constexpr char kEnvironmentVariable[] = "UPDATER_HISTORY_DB";
constexpr char kMasked[] = "********";
constexpr char kNotAUrl[] = "not a PostgreSQL connection URL (postgresql://user@host/database)";

using Settings = std::vector<std::pair<std::string, std::string>>;
using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// libpq's reading of `conninfo`; null with `problem` (libpq's reason) when it refuses it.
Options Parse(const std::string& conninfo, std::string& problem) {
  char* error = nullptr;
  Options options(PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  if (!options) {
    problem = error != nullptr ? error : "libpq cannot read it";
    while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
      problem.pop_back();
  }
  PQfreemem(error);
  return options;
}

// The settings libpq shows as passwords ("password", "sslpassword"), as libpq itself marks them.
const std::set<std::string>& Secrets() {
  static const std::set<std::string> secrets = [] {
    std::set<std::string> names{"password", "sslpassword"};
    std::string ignored;
    const Options all = Parse("", ignored);
    for (const PQconninfoOption* o = all.get(); o != nullptr && o->keyword != nullptr; ++o)
      if (o->dispchar != nullptr && o->dispchar[0] == '*') names.insert(o->keyword);
    return names;
  }();
  return secrets;
}

Settings SettingsOf(const PQconninfoOption* options) {
  Settings settings;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
    if (o->val != nullptr) settings.emplace_back(o->keyword, o->val);
  return settings;
}

// What keeps every wait on the server short when the address does not say otherwise: the
// connection, a write the server does not acknowledge, a server that went away while the
// program waits for an answer, a statement that waits on the server.
const Settings& Waits() {
  static const Settings waits{
      {"connect_timeout", std::to_string(kShopConnectTimeoutSeconds)},
      {"tcp_user_timeout", "10000"},
      {"keepalives_idle", "5"},
      {"keepalives_interval", "2"},
      {"keepalives_count", "3"},
      {"options", "-c statement_timeout=15000"},
  };
  return waits;
}

bool Has(const Settings& settings, const std::string& key) {
  for (const auto& setting : settings)
    if (setting.first == key) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's percent-encoding undone, as libpq reads a parameter's name.
std::string Decoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::size_t SchemeLength(const std::string& text) {
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    const std::string prefix = scheme;
    if (text.compare(0, prefix.size(), prefix) == 0) return prefix.size();
  }
  return 0;
}

// The URL with the password of its user part and the values of its password-like parameters
// replaced by the mask. The user part ends at the first '@' before any '/', as libpq reads it.
std::string MaskedUrl(const std::string& url) {
  std::string shown = url.substr(0, SchemeLength(url));
  std::size_t at = shown.size();
  const std::size_t userEnd = url.find_first_of("@/", at);
  if (userEnd != std::string::npos && url[userEnd] == '@') {
    const std::size_t colon = url.find(':', at);
    if (colon < userEnd && colon + 1 < userEnd) {
      shown += url.substr(at, colon + 1 - at) + kMasked;
      at = userEnd;
    }
  }
  const std::size_t query = url.find('?', userEnd == std::string::npos ? at : userEnd);
  if (query == std::string::npos) return shown + url.substr(at);
  shown += url.substr(at, query + 1 - at);
  std::size_t start = query + 1;
  while (start <= url.size()) {
    const std::size_t end = std::min(url.find('&', start), url.size());
    const std::string parameter = url.substr(start, end - start);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string::npos && Secrets().count(Decoded(parameter.substr(0, equals))) > 0) {
      shown += parameter.substr(0, equals + 1) + kMasked;
    } else {
      shown += parameter;
    }
    if (end < url.size()) shown += '&';
    start = end + 1;
  }
  return shown;
}

// Whether libpq reads no secret from `shown` but the mask: the judge of the masking above.
bool ShowsNoSecret(const std::string& shown) {
  std::string ignored;
  const Options options = Parse(shown, ignored);
  if (!options) return false;
  for (const auto& [key, value] : SettingsOf(options.get()))
    if (Secrets().count(key) > 0 && value != kMasked) return false;
  return true;
}

// The settings as "key=value" words, secrets masked: shown where the URL's own text cannot be.
std::string SettingsText(const Settings& settings) {
  std::string text;
  for (const auto& [key, value] : settings) {
    if (!text.empty()) text += ' ';
    text += key + "=" + (Secrets().count(key) > 0 ? std::string(kMasked) : value);
  }
  return text;
}

bool IsServiceName(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && c != '_' && c != '.' && c != '-') return false;
  }
  return true;
}

void AddKeywords(ShopAddress& address, const char* textKeyword) {
  for (const auto& wait : Waits())
    if (!Has(address.settings, wait.first)) address.keywords.push_back(wait);
  address.keywords.emplace_back(textKeyword, address.text);
  // The program sends and reads the unit's bytes in UTF-8, whatever the address says.
  address.keywords.emplace_back("client_encoding", "UTF8");
}

bool ReadUrl(const std::string& text, ShopAddress& address, std::string& problem) {
  if (SchemeLength(text) == 0) {
    problem = kNotAUrl;
    return false;
  }
  std::string reason;
  const Options options = Parse(text, reason);
  if (!options) {
    problem = std::string(kNotAUrl) + ": " + reason;
    return false;
  }
  address = ShopAddress{};
  address.text = text;
  address.settings = SettingsOf(options.get());
  address.shown = MaskedUrl(text);
  if (!ShowsNoSecret(address.shown)) address.shown = SettingsText(address.settings);
  AddKeywords(address, "dbname");
  return true;
}
}  // namespace

bool ReadShopAddress(const std::string& text, ShopAddress& address, std::string& problem) {
  if (text.find("://") != std::string::npos) return ReadUrl(text, address, problem);
  if (!IsServiceName(text)) {
    problem =
        "neither a PostgreSQL connection URL (postgresql://user@host/database) nor a service "
        "name";
    return false;
  }
  address = ShopAddress{};
  address.text = text;
  address.isService = true;
  address.settings = {{"service", text}};
  address.shown = "service " + text;
  AddKeywords(address, "service");
  return true;
}

std::string ShopSetting(const ShopAddress& address, const std::string& key) {
  for (const auto& [name, value] : address.settings)
    if (name == key) return value;
  return std::string();
}

std::string ShopAddressSetting(const std::string& optionValue) {
  if (!optionValue.empty()) return optionValue;
  const char* value = std::getenv(kEnvironmentVariable);
  return value != nullptr ? value : std::string();
}
