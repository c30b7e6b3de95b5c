#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <thread>
#include <vector>

#include "vxi11/socket_util.h"

#include "SimulatedUnitFixture.h"
#include "TestSockets.h"

namespace {

using LibraryLink = SimulatedUnitFixture;

TEST_F(LibraryLink, QueryAnswersThroughTheDeviceLink) {
  Link();
  EXPECT_NE(interfaceLink_, deviceLink_);
  std::string reply;
  ASSERT_EQ(Query("DIAG:IDN?", reply), 0);
  EXPECT_EQ(reply, unit_->snapshot().running.manufacturer +
                       ", 6210, 1234567, Rev 00.06 Ver "
                       "18.03.15\n");
  std::string name(10, ' ');
  ASSERT_EQ(library_->interface_name(0, name), 0);
  // Five characters and one NUL are written; the last four of the ten stay blank.
  EXPECT_EQ(name, std::string("inst0\0    ", 10));
}

TEST_F(LibraryLink, ReadKeepsOnlyTheBufferAndDrainsTheRest) {
  Link();
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "DIAG:IDN?\n"), 0);
  std::string buffer(10, '#');
  std::int32_t size = 10;
  ASSERT_EQ(library_->device_read(deviceLink_, 128, buffer, size, '\n'), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(buffer, unit_->snapshot().running.manufacturer.substr(0, 10));
  EXPECT_EQ(buffer.size(), 10u);

  std::string reply;
  // Had the rest of the identity reply stayed in the unit, it would come back here in place of
  // "0\n".
  ASSERT_EQ(Query("CAL:LOCK?", reply), 0);
  EXPECT_EQ(reply, "0\n");

  // A short reply leaves the rest of the buffer as it was, with no NUL written.
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:LOCK?\n"), 0);
  std::string wide(8, '#');
  ASSERT_EQ(library_->device_read(deviceLink_, 128, wide, size, '\n'), 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(wide, "0\n######");
}

TEST_F(LibraryLink, WriteAboveMaxRecvSizeGoesInPiecesWithEndOnTheLast) {
  Link();
  const std::string idn(3000, 'u');
  // The command has 8 + 3000 + 1 = 3009 bytes, which in pieces of 1024 makes 1024, 1024 and 961.
  // END on an earlier piece would make the unit act on a cut command.
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN " + idn + "\n"), 0);
  EXPECT_EQ(unit_->snapshot().running.userIdn, idn);
  // Without END the command waits for the rest of the message.
  ASSERT_EQ(library_->device_write(deviceLink_, 0, "DIAG:SN 76"), 0);
  EXPECT_EQ(unit_->snapshot().running.serial, "1234567");
  // The two writes join to "DIAG:SN 7654321\n"; only this one carries END (8), so the serial
  // number changes only now.
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "54321\n"), 0);
  EXPECT_EQ(unit_->snapshot().running.serial, "7654321");
}

TEST_F(LibraryLink, BusStatusAnswersTheSelector) {
  Link();
  std::int32_t status = 0;
  ASSERT_EQ(library_->queryBusStatus(deviceLink_, 1, status), 0);
  EXPECT_EQ(status, 0);
  // Another selector on the same link gives another answer, so the value must follow the selector.
  ASSERT_EQ(library_->queryBusStatus(deviceLink_, 4, status), 0);
  EXPECT_EQ(status, 1);
}

TEST_F(LibraryLink, DeviceNamesAndAddressesAreToldApart) {
  std::int32_t id = 0;
  // A name like "inst0" means a device on the unit already connected, so it fails while no
  // interface link has been made.
  EXPECT_EQ(library_->create_link("inst0", 0, 0, 0, id), vxi11::kNotConnected);
  Link("localhost");
  // This name too is taken for a device, not for a host to connect to, and the unit's own error 3
  // reaches the caller unchanged.
  EXPECT_EQ(library_->create_link("gpib0,5", 0, 0, 0, id), 3);  // device not accessible
}

TEST_F(LibraryLink, DisconnectDestroysEveryLinkAndOldIdsStayDead) {
  Link();
  std::int32_t second = 0;
  ASSERT_EQ(library_->create_link("inst0", 0, 0, 0, second), 0);
  // The device link of Link() and the second one; the interface link does not count as a link on
  // the unit.
  EXPECT_EQ(unit_->snapshot().openLinks, 2u);
  EXPECT_EQ(library_->disconnectEth488(), 0);
  EXPECT_EQ(unit_->snapshot().openLinks, 0u);
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "*IDN?\n"), vxi11::kUnknownLink);

  const std::int32_t oldLink = deviceLink_;
  Link();
  // If ids were used again, a caller still holding an old one would write to a link that it did
  // not open.
  EXPECT_NE(deviceLink_, oldLink);
  EXPECT_NE(deviceLink_, second);
  EXPECT_EQ(library_->device_write(oldLink, 8, "*IDN?\n"), vxi11::kUnknownLink);
  EXPECT_EQ(library_->destroy_link(deviceLink_), 0);
  EXPECT_EQ(unit_->snapshot().openLinks, 0u);
  EXPECT_EQ(library_->destroy_link(deviceLink_), vxi11::kUnknownLink);
}

TEST_F(LibraryLink, LocalTimeOutClosesTheConnectionAndTheNextLinkIsClean) {
  Link();
  // The reply comes after 800 + 300 + 400 = 1500 ms, later than the io time-out and its margin
  // together, so the library gives up by itself.
  unit_->setReplyDelayMs(kIoTimeoutMs + kCallMarginMs + 400);
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "DIAG:IDN?\n"), vxi11::kTimeout);
  unit_->clearFaults();
  // The id is still known, so the result is not kUnknownLink, but its connection is gone. On an
  // open connection the late reply to the first command could be met by this one.
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "CAL:LOCK?\n"), vxi11::kConnectionLost);
  library_->disconnectEth488();
  Link();
  std::string reply;
  ASSERT_EQ(Query("CAL:LOCK?", reply), 0);
  EXPECT_EQ(reply, "0\n");
}

TEST_F(LibraryLink, ServerCodesAreKeptApartFromTheLibrarysAndTellWhatWasSent) {
  Link();
  struct Case {
    std::int32_t sent;
    std::int32_t result;
  };
  // Codes from the unit pass unchanged up to 32767. Anything above that, or negative, becomes
  // kServerCodeUndefined, and lastServerCode() still gives the number that was sent.
  const Case cases[] = {{17, 17},
                        {32767, 32767},
                        {32768, vxi11::kServerCodeUndefined},
                        {-5, vxi11::kServerCodeUndefined},
                        {-32768, vxi11::kServerCodeUndefined}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    unit_->failOperation(sim::Operation::DeviceWrite, c.sent);
    EXPECT_EQ(library_->device_write(deviceLink_, 8, "CAL:LOCK?\n"), c.result);
    EXPECT_EQ(library_->lastServerCode(), c.sent);
  }
}

TEST_F(LibraryLink, AWholeReplyGrowsWithWhatArrivesUpToItsLimit) {
  Link();
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN " + std::string(5000, 'w') + "\n"), 0);
  struct Case {
    std::size_t limit;
    std::string reply;
  };
  // The same stored text is read twice: a limit of 100000 lets all 5001 characters through, a
  // limit of 10 only the first ten.
  const Case cases[] = {{100000, std::string(5000, 'w') + "\n"}, {10, std::string(10, 'w')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN?\n"), 0);
    // The old content shows that the reply replaces the string and is not added to it.
    std::string reply = "old";
    ASSERT_EQ(library_->device_read_reply(deviceLink_, 0, c.limit, '\n', reply), 0);
    EXPECT_EQ(reply, c.reply);
    // A reply that was cut was drained: the next one starts clean.
    std::string next;
    ASSERT_EQ(Query("CAL:LOCK?", next), 0);
    EXPECT_EQ(next, "0\n");
  }
}

TEST_F(LibraryLink, MacReadNeedsRoomForTheWholeAddressAndWriteIsChecked) {
  Link();
  std::string small(11, ' ');
  // The address has 17 characters. A shorter buffer is refused and left as it was, not filled with
  // a part.
  EXPECT_EQ(library_->mac_address(0, small), vxi11::kBufferTooSmall);
  EXPECT_EQ(small, std::string(11, ' '));
  std::string mac(20, ' ');
  ASSERT_EQ(library_->mac_address(0, mac), 0);
  // 17 characters, the NUL and two untouched blanks make 20.
  EXPECT_EQ(mac, std::string("00-0D-3F-12-34-56\0  ", 20));

  struct Case {
    std::string text;
    std::int32_t result;
  };
  // Blanks at the end and anything behind a NUL are ignored, and lower case is accepted. Colons, a
  // missing group and the non-hexadecimal G are refused.
  const Case cases[] = {
      {"00-0d-3f-aa-bb-cc   ", 0},
      {std::string("00-0D-3F-AA-BB-CD\0junk", 22), 0},
      {"00:0D:3F:AA:BB:CC", vxi11::kInvalidArgument},
      {"00-0D-3F-AA-BB", vxi11::kInvalidArgument},
      {"00-0D-3F-AA-BB-CG", vxi11::kInvalidArgument},
  };
  // A copy, because mac_address() also writes to its string when reading and so cannot take one
  // from the constant table.
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(library_->mac_address(1, c.text), c.result);
  }
  // The last accepted write stands, so the three refused ones changed nothing.
  EXPECT_EQ(unit_->snapshot().running.mac, "00-0D-3F-AA-BB-CD");
}

// FaultCase has a function that takes a LibraryFault, and LibraryFault takes FaultCase as its
// parameter type, so one of them has to be declared ahead.
class LibraryFault;

// One row of the fault table: arm sets the fault on the unit, and act makes the library calls and
// returns their result. Both are plain function pointers, so the lambdas in the table cannot
// capture anything. The name becomes part of the test's name and must be unique, with only
// letters, digits and underscores.
struct FaultCase {
  const char* name;
  void (*arm)(sim::UnitSimulator&);
  std::int32_t (*act)(LibraryFault&);
  std::int32_t expected;
  int withinMs;  // the act ends with its result within this long
};

// GoogleTest finds this function through the argument's namespace and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class LibraryFault : public SimulatedUnitFixture, public ::testing::WithParamInterface<FaultCase> {
 public:
  std::int32_t Write() { return library_->device_write(deviceLink_, 8, "DIAG:IDN?\n"); }
  // A command longer than one piece of the unit's 1024 bytes.
  std::int32_t LongWrite() {
    return library_->device_write(deviceLink_, 8, "CAL:IDN " + std::string(3000, 'u') + "\n");
  }
  // A 120-byte command on a link made after the fault was armed; 0 when the unit got all of it.
  std::int32_t WriteOnNewLink() {
    std::int32_t link = 0;
    // The unit announces its largest piece in the reply to create_link, so deviceLink_, made
    // before the fault, would not show the effect.
    std::int32_t result = library_->create_link("inst0", 0, 0, 0, link);
    if (result != 0) return result;
    const std::string idn(112, 'n');
    // 8 + 112 = 120 bytes without a newline; END alone closes the command.
    result = library_->device_write(link, 8, "CAL:IDN " + idn);
    if (result != 0) return result;
    // -1000 is this test's own mark for calls that succeeded although the unit did not get the
    // text.
    return unit_->snapshot().running.userIdn == idn ? 0 : -1000;
  }
  // 0 when the unit got the whole command although it took it in parts.
  std::int32_t WriteInParts() {
    // The command has 16 bytes. A unit that takes 5 at a time needs four calls, 5 + 5 + 5 + 1, and
    // the library must go on from where the unit stopped.
    const std::int32_t result = library_->device_write(deviceLink_, 8, "DIAG:SN 7654321\n");
    if (result != 0) return result;
    return unit_->snapshot().running.serial == "7654321" ? 0 : -1000;
  }
  std::int32_t Reconnect() {
    std::int32_t id = 0;
    return library_->create_link("127.0.0.1", 0, 0, 0, id);
  }
  std::int32_t Read() {
    std::string reply;
    // Query() writes before it reads, so a fault armed for reading lets the command through and
    // shows in the second call.
    return Query("DIAG:IDN?", reply);
  }
  std::int32_t Flash() {
    // The payload of 70000 bytes is larger than the 1000 and 20000 bytes after which the transfer
    // faults set in, so they strike in the middle.
    WriteImage("factory.img", 100);
    return library_->flash_file(100, "factory.img");
  }
  std::int32_t Name() {
    std::string name(10, ' ');
    // The first service call after Link() has to ask the portmapper, which is why the silent
    // portmapper is tested through this one.
    return library_->interface_name(0, name);
  }
  std::int32_t DeviceLink() {
    std::int32_t id = 0;
    return library_->create_link("inst0", 0, 0, 0, id);
  }
  std::int32_t Commit() { return library_->commit_config(); }
  std::int32_t Reboot() { return library_->reboot(); }
  std::int32_t BusStatus() {
    std::int32_t status = 0;
    return library_->queryBusStatus(deviceLink_, 1, status);
  }
};

TEST_P(LibraryFault, GivesItsResultAndTheLibraryRecovers) {
  const FaultCase& c = GetParam();
  Link();
  // Armed after Link(), so that the fault meets the act and not the setup.
  c.arm(*unit_);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.act(*this), c.expected);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.withinMs));
  // The fault goes first, because disconnecting and linking again need a unit that answers
  // normally.
  unit_->clearFaults();
  library_->disconnectEth488();
  Link();
  std::string reply;
  // A full write and read on the new link shows that nothing of the failed call is left over.
  EXPECT_EQ(Query("CAL:LOCK?", reply), 0);
}

using sim::Operation;
using LF = LibraryFault;

// The time limits follow the fixture's time-outs: 800 ms plus the margin of 300 is 1100, below the
// 1500 of the ordinary cases, and the flash cases get 3500 for a flash time-out of 3000. The slow
// pieces would need 3 x 500 = 1500 ms, and each alone would be in time, so only a common deadline
// ends the write with kTimeout.
INSTANTIATE_TEST_SUITE_P(
    Faults, LibraryFault,
    ::testing::Values(
        FaultCase{"create_link_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::CreateLink, 9); },
                  [](LF& f) { return f.DeviceLink(); }, 9, 1500},
        FaultCase{"write_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceWrite, 17); },
                  [](LF& f) { return f.Write(); }, 17, 1500},
        FaultCase{"read_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceRead, 15); },
                  [](LF& f) { return f.Read(); }, 15, 1500},
        // A server's code that would read as the library's "connection lost", and one whose
        // low 16 bits would read as success.
        FaultCase{"server_code_of_a_library_failure",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceRead, -5); },
                  [](LF& f) { return f.Read(); }, vxi11::kServerCodeUndefined, 1500},
        FaultCase{"server_code_beyond_16_bits",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::CreateLink, 65536); },
                  [](LF& f) { return f.DeviceLink(); }, vxi11::kServerCodeUndefined, 1500},
        FaultCase{"docmd_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceDocmd, 8); },
                  [](LF& f) { return f.BusStatus(); }, 8, 1500},
        FaultCase{"interface_name_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::GetInterfaceName, 17); },
                  [](LF& f) { return f.Name(); }, 17, 1500},
        FaultCase{"transfer_end_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::TransferEnd, 31); },
                  [](LF& f) { return f.Flash(); }, 31, 3500},
        FaultCase{"flash_area_error", [](sim::UnitSimulator& u) { u.failFlashArea(100, 17); },
                  [](LF& f) { return f.Flash(); }, 17, 3500},
        FaultCase{"commit_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::Commit, 11); },
                  [](LF& f) { return f.Commit(); }, 11, 1500},
        FaultCase{"reboot_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::Reboot, 17); },
                  [](LF& f) { return f.Reboot(); }, 17, 1500},
        FaultCase{"malformed_reply", [](sim::UnitSimulator& u) { u.setMalformedReplies(true); },
                  [](LF& f) { return f.Write(); }, vxi11::kProtocolError, 1500},
        FaultCase{"cut_reply", [](sim::UnitSimulator& u) { u.setCutReplies(true); },
                  [](LF& f) { return f.Write(); }, vxi11::kConnectionLost, 1500},
        FaultCase{"dropped_mid_transfer",
                  [](sim::UnitSimulator& u) { u.setDropTransferAfterBytes(1000); },
                  [](LF& f) { return f.Flash(); }, vxi11::kConnectionLost, 3500},
        FaultCase{"portmapper_silent", [](sim::UnitSimulator& u) { u.setPortmapperSilent(true); },
                  [](LF& f) { return f.Name(); }, vxi11::kTimeout, 1500},
        // Against a unit announcing maxRecvSize 0 and answering each call after 250 ms, a
        // 120-byte command goes in one piece, not in 120.
        FaultCase{"max_recv_size_0",
                  [](sim::UnitSimulator& u) {
                    u.setAnnouncedMaxRecvSize(0);
                    // Making the link and writing one piece takes 2 x 250 = 500 ms, within the
                    // limit of 1000; 120 single bytes would take 30 seconds.
                    u.setReplyDelayMs(250);
                  },
                  [](LF& f) { return f.WriteOnNewLink(); }, 0, 1000},
        // Three pieces answered after 500 ms each: the whole write has one 800 ms io time-out.
        FaultCase{"slow_pieces_share_one_deadline",
                  [](sim::UnitSimulator& u) { u.setReplyDelayMs(500); },
                  [](LF& f) { return f.LongWrite(); }, vxi11::kTimeout, 1300},
        FaultCase{"write_accepted_in_part", [](sim::UnitSimulator& u) { u.setWriteAcceptBytes(5); },
                  [](LF& f) { return f.WriteInParts(); }, 0, 1500},
        FaultCase{"read_never_ends", [](sim::UnitSimulator& u) { u.setReadWithoutEnd(true); },
                  [](LF& f) { return f.Read(); }, vxi11::kTimeout, 1500},
        FaultCase{"stops_reading_mid_transfer",
                  [](sim::UnitSimulator& u) { u.setStallTransferAfterBytes(20000); },
                  [](LF& f) { return f.Flash(); }, vxi11::kTimeout, 3500},
        FaultCase{"connection_never_accepted",
                  [](sim::UnitSimulator& u) { u.setNotAccepting(true); },
                  [](LF& f) { return f.Reconnect(); }, vxi11::kTimeout, 1500}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

vxi11::net::Socket ConnectToLoopback(std::uint16_t port) {
  in_addr host{};
  vxi11::net::ParseIPv4("127.0.0.1", host);
  vxi11::net::Socket socket;
  vxi11::net::ConnectTcp(vxi11::net::MakeAddress(host, port), 1000, socket);
  return socket;
}

// Opens a connection of its own to each port and waits until the unit has closed them all for
// their silence: a connection silent since before the call has then had the unit's idle time.
bool IdleConnectionsOpenedNowAreClosed(std::initializer_list<std::uint16_t> ports) {
  std::vector<vxi11::net::Socket> probes;
  for (const std::uint16_t port : ports) probes.push_back(ConnectToLoopback(port));
  for (const auto& probe : probes) {
    if (!probe.valid() || !testnet::ClosedByPeerWithin(probe.get(), 3000)) return false;
  }
  return true;
}

// A unit whose core connections are all held by clients that connect and say nothing.
TEST(LibraryBusyUnit, AFullUnitIsBusyUntilItsIdleConnectionsAreClosed) {
  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  unitConfig.maxConnections = 2;
  unitConfig.idleCloseMs = 500;
  sim::UnitSimulator unit(unitConfig);
  ASSERT_TRUE(unit.start()) << unit.lastError();

  // The unit takes connections in the order they came, so the library's is the third.
  in_addr host{};
  vxi11::net::ParseIPv4("127.0.0.1", host);
  vxi11::net::Socket idle[2];
  for (auto& socket : idle) {
    ASSERT_EQ(vxi11::net::ConnectTcp(vxi11::net::MakeAddress(host, unit.corePort()), 1000, socket),
              vxi11::net::ConnectResult::Connected);
  }

  vxi11::Config config;
  config.portmapperPort = unit.portmapperPort();
  config.connectTimeoutMs = 1000;
  config.ioTimeoutMs = 800;
  config.callMarginMs = 300;
  vxi11::Library library(config);
  std::int32_t connection = 0;
  std::int32_t link = 0;
  ASSERT_EQ(library.create_link("127.0.0.1", 0, 0, 0, connection), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(library.create_link("inst0", 0, 0, 0, link), vxi11::kUnitBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

  // The idle ones are closed after half a second of silence; then the unit has room again.
  for (const auto& socket : idle) EXPECT_TRUE(testnet::ClosedByPeerWithin(socket.get(), 3000));
  // It counts a closed connection out when it next looks for new ones (every poll slice), so a
  // try right at the close may still find it full.
  bool linked = false;
  for (int attempt = 0; attempt < 30 && !linked; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    linked = library.create_link("127.0.0.1", 0, 0, 0, connection) == 0 &&
             library.create_link("inst0", 0, 0, 0, link) == 0;
  }
  EXPECT_TRUE(linked);
}

// A standard VXI-11 instrument: only the core channel, no service program registered.
TEST(LibraryWithoutServiceProgram, TheInterfaceIsTheStandardDeviceAndServiceCallsSendNothing) {
  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  // Without the service program, the library has to answer interface_name() with the standard name
  // "inst0" and refuse the other service calls below.
  unitConfig.offersServiceProgram = false;
  sim::UnitSimulator unit(unitConfig);
  ASSERT_TRUE(unit.start()) << unit.lastError();
  vxi11::Config config;
  config.portmapperPort = unit.portmapperPort();
  config.connectTimeoutMs = 500;
  config.ioTimeoutMs = 500;
  config.callMarginMs = 300;
  vxi11::Library library(config);
  std::int32_t connection = 0;
  ASSERT_EQ(library.create_link("127.0.0.1", 0, 0, 0, connection), 0);
  std::string name(10, ' ');
  ASSERT_EQ(library.interface_name(0, name), 0);
  EXPECT_EQ(name, std::string("inst0\0    ", 10));
  std::int32_t link = 0;
  ASSERT_EQ(library.create_link("inst0", 0, 0, 0, link), 0);

  // Known for this connection: a portmapper that no longer answered would only show if asked.
  unit.setPortmapperSilent(true);
  std::string mac(20, ' ');
  // Asking the silent portmapper again would end in a time-out; kNoServiceProgram shows that the
  // earlier answer was kept.
  EXPECT_EQ(library.mac_address(0, mac), vxi11::kNoServiceProgram);
  EXPECT_EQ(mac, std::string(20, ' '));
  std::string newMac = "00-0D-3F-AA-BB-CC";
  // The address is well formed, so the refusal is due to the missing program and not to the
  // argument.
  EXPECT_EQ(library.mac_address(1, newMac), vxi11::kNoServiceProgram);
  EXPECT_EQ(library.commit_config(), vxi11::kNoServiceProgram);
  EXPECT_EQ(library.reboot(), vxi11::kNoServiceProgram);
  EXPECT_EQ(library.interface_name(0, name), 0);
  // Confirms on the unit's side that the refused reboot() never arrived.
  EXPECT_EQ(unit.snapshot().reboots, 0);
  // The core channel goes on as before.
  EXPECT_EQ(library.device_write(link, 8, "CAL:LOCK?\n"), 0);
}

// The updater may leave an interface link without a device link, and the service connection,
// idle for longer than the unit keeps such connections: the next call still goes through.
TEST(LibraryIdleConnections, ConnectionsTheUnitClosedWhileIdleAreReopened) {
  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  unitConfig.idleCloseMs = 200;
  sim::UnitSimulator unit(unitConfig);
  ASSERT_TRUE(unit.start()) << unit.lastError();
  vxi11::Config config;
  config.portmapperPort = unit.portmapperPort();
  config.ioTimeoutMs = 800;
  config.callMarginMs = 300;
  vxi11::Library library(config);
  std::int32_t connection = 0;
  std::int32_t link = 0;
  ASSERT_EQ(library.create_link("127.0.0.1", 0, 0, 0, connection), 0);
  std::string name(10, ' ');
  ASSERT_EQ(library.interface_name(0, name), 0);
  ASSERT_TRUE(IdleConnectionsOpenedNowAreClosed({unit.corePort(), unit.servicePort()}));
  ASSERT_EQ(library.create_link("inst0", 0, 0, 0, link), 0);
  EXPECT_EQ(library.interface_name(0, name), 0);

  // The core connection now holds a link and stays open through any silence.
  ASSERT_TRUE(IdleConnectionsOpenedNowAreClosed({unit.corePort()}));
  EXPECT_EQ(library.device_write(link, 8, "CAL:LOCK?\n"), 0);
}

}  // namespace
