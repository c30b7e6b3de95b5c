/*
 * Exercises the unit's service program: interface name and MAC, checked transfers of firmware
 * images and web pages, and the reboot that brings new firmware into use. A transfer is a fixed
 * sequence on one connection, BEGIN with the size, DATA in rising offsets, END with a CRC, which
 * transfer() runs and the order test breaks on purpose. Results are judged twice, by the code the
 * client receives and by what unit_->snapshot() shows was stored. The reboot tests also follow the
 * unit offline and back, where the order of waiting and connecting matters.
 */
#include <gtest/gtest.h>

#include "SimulatorFixture.h"
#include "vxi11/firmware_image.h"

namespace sim::test {
namespace {

namespace service = vxi11::service;
using vxi11::Bytes;

class ServiceProgramTest : public SimulatorFixture {
 protected:
  // BEGIN, DATA in pieces, END with the CRC (the right one unless given); END's code.
  static std::int32_t transfer(WireClient& c, std::int32_t target, const std::string& name,
                               const Bytes& bytes, std::optional<std::uint32_t> crc = {}) {
    const std::int32_t begun = serviceCall(
        c, service::kProcTransferBegin,
        vxi11::TransferBeginParms{target, name, static_cast<std::uint32_t>(bytes.size())});
    // The first code other than 0 ends the transfer and is returned as it is, so a caller sees the
    // code but not which step gave it.
    if (begun != 0) return begun;
    constexpr std::size_t kPiece = 1000;
    // The last piece may be short: 2500 bytes go out as 1000, 1000 and 500 at offsets 0, 1000 and
    // 2000. Empty input sends no DATA, only BEGIN and END.
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
      const auto end = bytes.begin() + std::min(bytes.size(), offset + kPiece);
      vxi11::TransferDataParms data{static_cast<std::uint32_t>(offset),
                                    std::string(bytes.begin() + offset, end)};
      const std::int32_t sent = serviceCall(c, service::kProcTransferData, data);
      if (sent != 0) return sent;
    }
    return serviceCall(c, service::kProcTransferEnd,
                       vxi11::TransferEndParms{crc.value_or(vxi11::image::Crc32(bytes))});
  }

  // The same arguments give the same bytes, so a test can build the image again to compare it with
  // what the unit stored.
  static Bytes Image(std::int32_t area, const std::string& revision = "00.07") {
    return vxi11::image::Build(area, revision, "180831", Bytes(3000, 0x5a)).value();
  }
};

TEST_F(ServiceProgramTest, InterfaceNameAndMac) {
  WireClient s = service();
  vxi11::ServiceTextResult text;
  ASSERT_TRUE(
      s.call(service::kProgram, service::kVersion, service::kProcGetInterfaceName, {}, text));
  EXPECT_EQ(text.text, "inst0");
  EXPECT_EQ(serviceCall(s, service::kProcSetMac, vxi11::SetMacParms{"00-0D-3F-AB-CD-EF"}), 0);
  ASSERT_TRUE(s.call(service::kProgram, service::kVersion, service::kProcGetMac, {}, text));
  EXPECT_EQ(text.text, "00-0D-3F-AB-CD-EF");
  EXPECT_EQ(serviceCall(s, service::kProcSetMac, vxi11::SetMacParms{"00-0D-3F"}),
            service::kErrParameter);
}

TEST_F(ServiceProgramTest, LockedUnitRefusesMac) {
  UnitConfig config;
  config.state.calLocked = true;
  // The unit with this configuration must be started before service() connects, or the client
  // would not be talking to it.
  startUnit(config);
  WireClient s = service();
  EXPECT_EQ(serviceCall(s, service::kProcSetMac, vxi11::SetMacParms{"00-0D-3F-AB-CD-EF"}),
            service::kErrCalibrationLocked);
}

TEST_F(ServiceProgramTest, CheckedTransfersOnlyWriteGoodImagesAndPages) {
  WireClient s = service();
  struct Case {
    const char* what;
    std::int32_t target;
    std::string name;
    Bytes bytes;
    std::optional<std::uint32_t> crc;
    std::int32_t expected;
  };
  Bytes damaged = Image(101);
  damaged.back() ^= 1;  // the END CRC below matches these bytes; the header's does not
  // The cases share one connection, so each also shows that a refused transfer does not block the
  // next one. The two good cases come last and are the only ones that may leave anything behind.
  const Case cases[] = {
      {"bad crc", 100, "M6210Relr7.bin", Image(100), 0x1234u, service::kErrImageCheck},
      {"payload damaged", 101, "M6211Blank.bin", damaged, {}, service::kErrImageCheck},
      {"other area", 100, "M6211Blank.bin", Image(101), {}, service::kErrImageCheck},
      {"not an image", -1, "x.bin", Bytes(100, 1), {}, service::kErrImageCheck},
      {"bad target", 7, "x.bin", Image(100), {}, service::kErrParameter},
      {"page path", 1000, "../index.html", Bytes(10, 'a'), {}, service::kErrParameter},
      {"page slash", 1000, "a/index.html", Bytes(10, 'a'), {}, service::kErrParameter},
      {"good page", 1000, "index.html", Bytes(10, 'a'), {}, 0},
      {"good image", 101, "M6211Blank.bin", Image(101), {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transfer(s, c.target, c.name, c.bytes, c.crc), c.expected) << c.what;
  }
  const auto snap = unit_->snapshot();
  // Exactly one area means that none of the refused images was written, neither to 100 nor to 101
  // before the good one.
  EXPECT_EQ(snap.flashAreas.size(), 1u);
  EXPECT_EQ(snap.flashAreas.at(101), Image(101));
  ASSERT_EQ(snap.webPages.size(), 1u);
  EXPECT_EQ(snap.webPages.at("index.html"), Bytes(10, 'a'));
}

TEST_F(ServiceProgramTest, TransferOrderIsEnforced) {
  WireClient s = service();
  EXPECT_EQ(serviceCall(s, service::kProcTransferEnd, vxi11::TransferEndParms{0}),
            service::kErrParameter);
  ASSERT_EQ(
      serviceCall(s, service::kProcTransferBegin, vxi11::TransferBeginParms{1000, "a.html", 4}), 0);
  // Nothing has arrived yet, so the next offset must be 0 and 2 would leave a gap. The next call
  // has the right offset but carries 5 bytes where BEGIN announced 4.
  EXPECT_EQ(serviceCall(s, service::kProcTransferData, vxi11::TransferDataParms{2, "ab"}),
            service::kErrParameter);
  EXPECT_EQ(serviceCall(s, service::kProcTransferData, vxi11::TransferDataParms{0, "abcde"}),
            service::kErrParameter);
  // One byte above 16 MiB is refused at BEGIN, before any data is sent.
  EXPECT_EQ(serviceCall(s, service::kProcTransferBegin,
                        vxi11::TransferBeginParms{1000, "big.html", 16u * 1024 * 1024 + 1}),
            service::kErrParameter);
}

TEST_F(ServiceProgramTest, AreaFaultLeavesTheAreaAlone) {
  unit_->failFlashArea(100, 17);
  WireClient s = service();
  // The image and its CRC are good, so the 17 can only be the planted fault, and the area must
  // remain unwritten.
  EXPECT_EQ(transfer(s, 100, "M6210Relr7.bin", Image(100)), 17);
  EXPECT_TRUE(unit_->snapshot().flashAreas.empty());
}

TEST_F(ServiceProgramTest, DropMidTransferClosesTheConnection) {
  unit_->setDropTransferAfterBytes(1500);
  WireClient s = service();
  // The image is longer than 3000 bytes, so the second piece takes the total from 1000 to 2000,
  // past the 1500 set above. The -1000 stands for the lost connection, not for a code the unit
  // sent.
  EXPECT_EQ(transfer(s, 100, "M6210Relr7.bin", Image(100)), -1000);
  EXPECT_TRUE(unit_->snapshot().flashAreas.empty());
  EXPECT_TRUE(service().connected());
}

TEST_F(ServiceProgramTest, RebootIsSilentThenReturnsOnNewPortsWithNewFirmware) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  // This text is set to see what a reboot into new firmware does to it; the CAL:IDN? query at the
  // end finds the initial text again.
  ASSERT_EQ(write(c, lid, "CAL:IDN Bench 4").error, 0);
  WireClient s = service();
  ASSERT_EQ(transfer(s, 100, "M6210Relr7.bin", Image(100)), 0);
  ASSERT_EQ(serviceCall(s, service::kProcCommit), 0);
  const auto pmapPort = unit_->portmapperPort();
  // The old ports must be noted now, because the unit comes back with different ones and only the
  // portmapper keeps its number.
  const auto oldCore = unit_->corePort();
  const auto oldService = unit_->servicePort();

  ASSERT_EQ(serviceCall(s, service::kProcReboot), 0);
  EXPECT_TRUE(c.closedByPeer());
  // The connection attempts below are only meaningful once the unit is offline; made earlier, they
  // could still reach a port about to close.
  ASSERT_TRUE(unit_->waitOffline(1000));
  EXPECT_FALSE(WireClient("127.0.0.1", pmapPort).connected());
  EXPECT_FALSE(WireClient("127.0.0.1", oldCore).connected());
  const auto probe =
      CallMessage(1, vxi11::pmap::kProgram, vxi11::pmap::kVersion, vxi11::pmap::kProcGetPort,
                  vxi11::EncodeToBytes(vxi11::PmapMapping{vxi11::core::kProgram, 1, 6, 0}));
  EXPECT_TRUE(UdpCall("127.0.0.1", pmapPort, probe, 100).empty());

  ASSERT_TRUE(unit_->waitOnline(5000));
  EXPECT_EQ(unit_->portmapperPort(), pmapPort);
  EXPECT_NE(unit_->corePort(), oldCore);
  EXPECT_NE(unit_->servicePort(), oldService);

  WireClient again = core();
  const auto newLid = createLink(again).lid;
  // Revision "00.07" and date "180831" from Image() appear as Rev 00.07 and Ver 18.08.31. The
  // serial number between the commas is now empty.
  EXPECT_EQ(query(again, newLid, "DIAG:IDN?"),
            "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31\n");
  EXPECT_EQ(query(again, newLid, "CAL:IDN?"), "Manufacturer Vantrel Electronics, Model 6210\n");
  const auto snap = unit_->snapshot();
  EXPECT_EQ(snap.running.mac, "00-0D-3F-00-00-01");
  EXPECT_EQ(snap.reboots, 1);
  // Two links were created, one before and one after the reboot. The reboot ended the first, so
  // only the new one is still open.
  EXPECT_EQ(snap.linksDestroyed + 1, snap.linksCreated);
}

TEST_F(ServiceProgramTest, UnitThatNeverReturns) {
  unit_->setRebootReturn(RebootReturn::Never);
  WireClient s = service();
  ASSERT_EQ(serviceCall(s, service::kProcReboot), 0);
  EXPECT_TRUE(s.closedByPeer());
  ASSERT_TRUE(unit_->waitOffline(1000));
  // Waiting three times the silent period gives a unit that does return enough time to show up and
  // fail this check.
  EXPECT_FALSE(unit_->waitOnline(3 * kSilentMs));
  // Its portmapper's number stays its own while it is away: no other program can take it.
  namespace net = vxi11::net;
  const net::Socket other = net::OpenSocket(net::SocketType::Datagram, false);
  in_addr loopback{};
  ASSERT_TRUE(net::ParseIPv4("127.0.0.1", loopback));
  EXPECT_FALSE(net::Bind(other.get(), net::SocketType::Datagram,
                         net::MakeAddress(loopback, unit_->portmapperPort()),
                         net::PortUse::Exclusive));
  unit_->stop();  // prompt although silent
}

TEST_F(ServiceProgramTest, RebootFaultKeepsTheUnitUp) {
  unit_->failOperation(Operation::Reboot, 17);
  WireClient s = service();
  // The refusal arrives as a normal reply, and the unit must neither go offline nor count a
  // reboot.
  EXPECT_EQ(serviceCall(s, service::kProcReboot), 17);
  EXPECT_TRUE(unit_->isOnline());
  EXPECT_EQ(unit_->snapshot().reboots, 0);
}

}  // namespace
}  // namespace sim::test
