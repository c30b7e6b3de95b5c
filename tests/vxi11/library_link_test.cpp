#include <gtest/gtest.h>

#include <ostream>

#include "SimulatedUnitFixture.h"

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
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN " + idn + "\n"), 0);
  EXPECT_EQ(unit_->snapshot().running.userIdn, idn);
  // Without END the command waits for the rest of the message.
  ASSERT_EQ(library_->device_write(deviceLink_, 0, "DIAG:SN 76"), 0);
  EXPECT_EQ(unit_->snapshot().running.serial, "1234567");
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "54321\n"), 0);
  EXPECT_EQ(unit_->snapshot().running.serial, "7654321");
}

TEST_F(LibraryLink, BusStatusAnswersTheSelector) {
  Link();
  std::int32_t status = 0;
  ASSERT_EQ(library_->queryBusStatus(deviceLink_, 1, status), 0);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(library_->queryBusStatus(deviceLink_, 4, status), 0);
  EXPECT_EQ(status, 1);
}

TEST_F(LibraryLink, DeviceNamesAndAddressesAreToldApart) {
  std::int32_t id = 0;
  EXPECT_EQ(library_->create_link("inst0", 0, 0, 0, id), vxi11::kNotConnected);
  Link("localhost");
  EXPECT_EQ(library_->create_link("gpib0,5", 0, 0, 0, id), 3);  // device not accessible
}

TEST_F(LibraryLink, DisconnectDestroysEveryLinkAndOldIdsStayDead) {
  Link();
  std::int32_t second = 0;
  ASSERT_EQ(library_->create_link("inst0", 0, 0, 0, second), 0);
  EXPECT_EQ(unit_->snapshot().openLinks, 2u);
  EXPECT_EQ(library_->disconnectEth488(), 0);
  EXPECT_EQ(unit_->snapshot().openLinks, 0u);
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "*IDN?\n"), vxi11::kUnknownLink);

  const std::int32_t oldLink = deviceLink_;
  Link();
  EXPECT_NE(deviceLink_, oldLink);
  EXPECT_NE(deviceLink_, second);
  EXPECT_EQ(library_->device_write(oldLink, 8, "*IDN?\n"), vxi11::kUnknownLink);
  EXPECT_EQ(library_->destroy_link(deviceLink_), 0);
  EXPECT_EQ(unit_->snapshot().openLinks, 0u);
  EXPECT_EQ(library_->destroy_link(deviceLink_), vxi11::kUnknownLink);
}

TEST_F(LibraryLink, LocalTimeOutClosesTheConnectionAndTheNextLinkIsClean) {
  Link();
  unit_->setReplyDelayMs(kIoTimeoutMs + kCallMarginMs + 400);
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "DIAG:IDN?\n"), vxi11::kTimeout);
  unit_->clearFaults();
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "CAL:LOCK?\n"), vxi11::kConnectionLost);
  library_->disconnectEth488();
  Link();
  std::string reply;
  ASSERT_EQ(Query("CAL:LOCK?", reply), 0);
  EXPECT_EQ(reply, "0\n");
}

TEST_F(LibraryLink, MacReadNeedsRoomForTheWholeAddressAndWriteIsChecked) {
  Link();
  std::string small(11, ' ');
  EXPECT_EQ(library_->mac_address(0, small), vxi11::kBufferTooSmall);
  EXPECT_EQ(small, std::string(11, ' '));
  std::string mac(20, ' ');
  ASSERT_EQ(library_->mac_address(0, mac), 0);
  EXPECT_EQ(mac, std::string("00-0D-3F-12-34-56\0  ", 20));

  struct Case {
    std::string text;
    std::int32_t result;
  };
  const Case cases[] = {
      {"00-0d-3f-aa-bb-cc   ", 0},
      {std::string("00-0D-3F-AA-BB-CD\0junk", 22), 0},
      {"00:0D:3F:AA:BB:CC", vxi11::kInvalidArgument},
      {"00-0D-3F-AA-BB", vxi11::kInvalidArgument},
      {"00-0D-3F-AA-BB-CG", vxi11::kInvalidArgument},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(library_->mac_address(1, c.text), c.result);
  }
  EXPECT_EQ(unit_->snapshot().running.mac, "00-0D-3F-AA-BB-CD");
}

class LibraryFault;

struct FaultCase {
  const char* name;
  void (*arm)(sim::UnitSimulator&);
  std::int32_t (*act)(LibraryFault&);
  std::int32_t expected;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class LibraryFault : public SimulatedUnitFixture, public ::testing::WithParamInterface<FaultCase> {
 public:
  std::int32_t Write() { return library_->device_write(deviceLink_, 8, "DIAG:IDN?\n"); }
  std::int32_t Read() {
    std::string reply;
    return Query("DIAG:IDN?", reply);
  }
  std::int32_t Flash() {
    WriteImage("factory.img", 100);
    return library_->flash_file(100, "factory.img");
  }
  std::int32_t Name() {
    std::string name(10, ' ');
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
  c.arm(*unit_);
  EXPECT_EQ(c.act(*this), c.expected);
  unit_->clearFaults();
  library_->disconnectEth488();
  Link();
  std::string reply;
  EXPECT_EQ(Query("CAL:LOCK?", reply), 0);
}

using sim::Operation;
using LF = LibraryFault;

INSTANTIATE_TEST_SUITE_P(
    Faults, LibraryFault,
    ::testing::Values(
        FaultCase{"create_link_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::CreateLink, 9); },
                  [](LF& f) { return f.DeviceLink(); }, 9},
        FaultCase{"write_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceWrite, 17); },
                  [](LF& f) { return f.Write(); }, 17},
        FaultCase{"read_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceRead, 15); },
                  [](LF& f) { return f.Read(); }, 15},
        FaultCase{"docmd_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::DeviceDocmd, 8); },
                  [](LF& f) { return f.BusStatus(); }, 8},
        FaultCase{"interface_name_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::GetInterfaceName, 17); },
                  [](LF& f) { return f.Name(); }, 17},
        FaultCase{"transfer_end_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::TransferEnd, 31); },
                  [](LF& f) { return f.Flash(); }, 31},
        FaultCase{"flash_area_error", [](sim::UnitSimulator& u) { u.failFlashArea(100, 17); },
                  [](LF& f) { return f.Flash(); }, 17},
        FaultCase{"commit_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::Commit, 11); },
                  [](LF& f) { return f.Commit(); }, 11},
        FaultCase{"reboot_error",
                  [](sim::UnitSimulator& u) { u.failOperation(Operation::Reboot, 17); },
                  [](LF& f) { return f.Reboot(); }, 17},
        FaultCase{"malformed_reply", [](sim::UnitSimulator& u) { u.setMalformedReplies(true); },
                  [](LF& f) { return f.Write(); }, vxi11::kProtocolError},
        FaultCase{"cut_reply", [](sim::UnitSimulator& u) { u.setCutReplies(true); },
                  [](LF& f) { return f.Write(); }, vxi11::kConnectionLost},
        FaultCase{"dropped_mid_transfer",
                  [](sim::UnitSimulator& u) { u.setDropTransferAfterBytes(1000); },
                  [](LF& f) { return f.Flash(); }, vxi11::kConnectionLost},
        FaultCase{"portmapper_silent", [](sim::UnitSimulator& u) { u.setPortmapperSilent(true); },
                  [](LF& f) { return f.Name(); }, vxi11::kTimeout}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
