/*
 * Runs the search for servers against a scripted library and checks what it returns and what it
 * leaves on the window. The first findVXIserver answer carries the number of servers along with
 * the first address; later answers carry a status and one further address. FindServers is the
 * search behind the button and keeps the old list and box text when nothing is found, while
 * SearchForUnit empties both first. The scripted answers are used up in order, so a test has to
 * queue them before it starts the search.
 */
#include "UpdaterFixture.h"
#include "core/SystemConstants.h"
#include "link/BenchChecklist.h"
#include "link/ServerDiscovery.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using Servers = std::vector<std::string>;

// An address as the library leaves it: NUL-closed text at the start of the buffer.
FakeLibrary::Answer Address(std::int32_t result, const std::string& address) {
  return FakeLibrary::Answer{result, address + '\0', {}};
}

// Box, list and remembered server start out filled, so a test can tell a value that was kept from
// one that was replaced or emptied.
class ServerDiscoveryTest : public UpdaterFixture {
 protected:
  ServerDiscoveryTest() {
    ui.serverBox = "previous";
    ui.serverList = Servers{"previous", "other"};
    u.display.rememberServer("previous");
  }

  // Queues one answer per address: the first returns the count, the others 0 for a successful
  // fetch. Three addresses give the results 3, 0, 0; an empty list queues nothing.
  void scriptServers(const Servers& addresses) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      lib.script("findVXIserver",
                 Address(i == 0 ? static_cast<std::int32_t>(addresses.size()) : 0, addresses[i]));
    }
  }
};

TEST_F(ServerDiscoveryTest, ClickWithOneServerSelectsItAndReportsTheCount) {
  scriptServers({"192.168.0.254"});
  const SearchOutcome found = FindServers(u);

  EXPECT_EQ(found.count, 1);
  EXPECT_EQ(found.servers, Servers{"192.168.0.254"});
  // One call with index 0 and a buffer of 100 spaces is enough for one server, since the answer
  // with the count already brings its address.
  EXPECT_EQ(lib.callTexts(),
            std::vector<std::string>{"findVXIserver(0, " + std::string(100, ' ') + ")"});
  EXPECT_EQ(ui.serverList, Servers{"192.168.0.254"});
  EXPECT_EQ(ui.serverBox, "192.168.0.254");
  EXPECT_EQ(u.display.selectedServer(), "192.168.0.254");
  EXPECT_EQ(ui.progress, "FindServers:  1 server found\r\nSelect a server and press Create Link");
  EXPECT_TRUE(ui.isEnabled(WindowSurface::Button::Link));
  EXPECT_FALSE(found.lastFetchStatus);  // no further address was fetched
  EXPECT_FALSE(ui.errorShown);
  // The wait line is on screen before the library blocks.
  const std::vector<std::string> before(ui.events.begin(), ui.events.begin() + 6);
  EXPECT_EQ(before,
            (std::vector<std::string>{"error hidden", "refresh Error", "server response",
                                      "refresh ServerResponse", "progress", "refresh Progress"}));
}

TEST_F(ServerDiscoveryTest, ClickWithThreeServersListsThemInOrderAndKeepsTheBoxText) {
  scriptServers({"10.0.0.1", "10.0.0.2", "10.0.0.3"});
  const SearchOutcome found = FindServers(u);

  EXPECT_EQ(found.count, 3);
  EXPECT_EQ(found.servers, (Servers{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(lib.callTexts({"findVXIserver"}).size(), 3u);
  EXPECT_EQ(lib.calls()[1].args[0], "1");
  EXPECT_EQ(lib.calls()[2].args[0], "2");
  // The second call is handed the buffer as the first one left it, not a blank one: 8 characters
  // of address and the closing NUL make the 9 compared.
  EXPECT_EQ(lib.calls()[1].args[1].substr(0, 9), std::string("10.0.0.1") + '\0');
  EXPECT_EQ(ui.serverList, (Servers{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  // With more than one server there is no choice to make for the operator, so the box and the
  // selection keep their text, unlike the search that finds one.
  EXPECT_EQ(ui.serverBox, "previous");
  EXPECT_EQ(u.display.selectedServer(), "previous");
  EXPECT_EQ(ui.progress, "FindServers:  3 servers found\r\nSelect a server and press Create Link");
  // The status is optional: 0 means the last further fetch succeeded, while no value means there
  // was none. An empty optional does not equal 0, so this line tells the two apart.
  EXPECT_EQ(found.lastFetchStatus, 0);
  EXPECT_TRUE(ui.isEnabled(WindowSurface::Button::Link));
}

// Pairs the library's 32-bit result with the 16-bit count the search reports, because the two can
// differ.
struct NoServersCase {
  std::int32_t result;
  std::int16_t count;
  const char* error;
  BenchFailure failure;
};

// GoogleTest finds this by argument type and prints it for a failed case, in place of the raw
// bytes of the struct.
void PrintTo(const NoServersCase& c, std::ostream* out) {
  *out << "result " << c.result;
}

class ClickWithoutServersTest : public ServerDiscoveryTest,
                                public ::testing::WithParamInterface<NoServersCase> {};

TEST_P(ClickWithoutServersTest, KeepsListAndTextAndStillEnablesLink) {
  lib.script("findVXIserver", GetParam().result);
  const SearchOutcome found = FindServers(u);

  EXPECT_EQ(found.count, GetParam().count);
  EXPECT_EQ(found.errorLine, GetParam().error);
  EXPECT_EQ(ui.serverList, (Servers{"previous", "other"}));
  EXPECT_EQ(ui.serverBox, "previous");
  EXPECT_EQ(ui.error, GetParam().error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  // The wait line is gone: what to check on the bench stands in its place.
  const std::vector<std::string> checklist = BenchChecklist(GetParam().failure);
  // The lines are joined with a break between them and none at the end, so the first is taken on
  // its own; the list must hold at least one.
  std::string expected = checklist.front();
  for (std::size_t i = 1; i < checklist.size(); ++i) expected += kLineBreak + checklist[i];
  EXPECT_EQ(ui.progress, expected);
  EXPECT_NE(ui.progress.find("192.168.0.x"), std::string::npos);
  EXPECT_TRUE(ui.isEnabled(WindowSurface::Button::Link));
  EXPECT_FALSE(found.lastFetchStatus);  // no further address was fetched
}

// 0xFFFF is 65535 as a 32-bit result, but its low 16 bits read as a signed number are -1, so it
// has to end in the same count and error line as -1. Zero is not an error of the search and has
// its own text and checklist.
INSTANTIATE_TEST_SUITE_P(
    Counts, ClickWithoutServersTest,
    ::testing::Values(
        NoServersCase{0, 0, "No Servers found", BenchFailure::NothingFound},
        NoServersCase{-1, -1, "Find Server Error-1 - Retry", BenchFailure::SearchFailed},
        NoServersCase{0xFFFF, -1, "Find Server Error-1 - Retry", BenchFailure::SearchFailed},
        NoServersCase{-3, -3, "Find Server Error-3 - Retry", BenchFailure::SearchFailed}));

TEST_F(ServerDiscoveryTest, FailedFetchIsReportedAndTheLoopStillFillsEveryEntry) {
  lib.script("findVXIserver", Address(4, "10.0.0.1"));
  lib.script("findVXIserver", -1);  // writes nothing: the buffer still holds 10.0.0.1
  lib.script("findVXIserver", Address(-7, "junk"));
  lib.script("findVXIserver", Address(0, "10.0.0.4"));
  const SearchOutcome found = FindServers(u);

  EXPECT_EQ(found.servers, (Servers{"10.0.0.1", "10.0.0.1", "junk", "10.0.0.4"}));
  // The last failure stays in the error line: -7 replaces -1, and the successful fetch after it
  // does not clear it.
  EXPECT_EQ(found.errorLine, "Find Server Fetch Error-7 - Call Vesk");
  EXPECT_EQ(ui.serverList, found.servers);
  EXPECT_EQ(ui.count("error shown"), 2);
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(ui.error, "Find Server Fetch Error-7 - Call Vesk");
  // This is the status of the last fetch alone, so it is 0 here although two earlier ones failed;
  // the error line is what tells of those.
  EXPECT_EQ(found.lastFetchStatus, 0);
}

TEST_F(ServerDiscoveryTest, FetchErrorLineNamesTheStatus) {
  lib.script("findVXIserver", Address(2, "10.0.0.1"));
  lib.script("findVXIserver", -1);
  const SearchOutcome found = FindServers(u);
  EXPECT_EQ(found.errorLine, "Find Server Fetch Error-1 - Call Vesk");
  EXPECT_EQ(ui.error, "Find Server Fetch Error-1 - Call Vesk");
  // With a count of 2 there is one further fetch, so its failure is also the last status.
  EXPECT_EQ(found.lastFetchStatus, -1);
}

// The servers to script and the text expected in the box afterwards.
struct SequenceSearchCase {
  Servers servers;
  const char* boxText;
};

void PrintTo(const SequenceSearchCase& c, std::ostream* out) {
  *out << c.servers.size() << " servers";
}

class SequenceSearchTest : public ServerDiscoveryTest,
                           public ::testing::WithParamInterface<SequenceSearchCase> {};

// One server goes into the box. Three leave it empty, not at "previous", because this search drops
// the old selection before it starts.
TEST_P(SequenceSearchTest, SelectsASingleServerOnly) {
  const Servers& servers = GetParam().servers;
  scriptServers(servers);
  const SearchOutcome found = SearchForUnit(u);

  EXPECT_EQ(found.servers, servers);
  EXPECT_EQ(u.display.selectedServer(), GetParam().boxText);
  EXPECT_EQ(ui.serverBox, GetParam().boxText);
  EXPECT_EQ(ui.serverList, servers);
  EXPECT_EQ(ui.count("server list cleared"), 1);
  EXPECT_EQ(ui.progress, "");
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_FALSE(ui.errorShown);
  // One server needs no further fetch and leaves the status without a value; with three, the last
  // of two fetches returned 0.
  EXPECT_EQ(found.lastFetchStatus,
            servers.size() == 1 ? std::nullopt : std::optional<std::int16_t>(0));
}

INSTANTIATE_TEST_SUITE_P(Counts, SequenceSearchTest,
                         ::testing::Values(SequenceSearchCase{{"192.168.0.254"}, "192.168.0.254"},
                                           SequenceSearchCase{{"10.0.0.1", "10.0.0.2", "10.0.0.3"},
                                                              ""}));

// The counterpart of the failed click: the list, box and selection from before are gone, so a
// later step cannot go on with an old address.
TEST_F(ServerDiscoveryTest, SearchOfTheSequenceLeavesTheBoxEmptyOnFailure) {
  lib.script("findVXIserver", -1);
  const SearchOutcome found = SearchForUnit(u);

  EXPECT_EQ(found.count, -1);
  EXPECT_FALSE(found.found());
  EXPECT_EQ(u.display.selectedServer(), "");
  EXPECT_EQ(ui.serverBox, "");
  EXPECT_TRUE(ui.serverList.empty());
  EXPECT_EQ(ui.error, "Find Server Error-1 - Retry");
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_FALSE(found.lastFetchStatus);  // no further address was fetched
}

}  // namespace
