/*
 * Drives the library's firmware update path against a simulated unit: discovery, linking, flashing
 * images and web pages, committing, rebooting and finding the unit again. The fixture routes a
 * made-up unit address to the simulator on the loopback interface, so the tests use the address a
 * real unit would have. Results are checked twice, by the codes the library returns and by a
 * snapshot of what the simulator stored. After a reboot the order matters: wait for the unit,
 * rediscover it, then relink, since the old links are dead.
 */
#include <gtest/gtest.h>

#include "SimulatedUnitFixture.h"

namespace {

class LibraryUpdate : public SimulatedUnitFixture {
 protected:
  void SetUp() override {
    SimulatedUnitFixture::SetUp();
    vxi11::Config config = library_->config();
    config.discoveryTargets.clear();
    // With the discovery targets cleared, the route is the one entry set here that leads to the
    // unit, under the address that Rediscover() expects back.
    config.routes = {vxi11::Route{"192.168.0.254", "127.0.0.1", unit_->portmapperPort(), 0}};
    library_->setConfig(config);
  }

  // The reboot begins just after its answer: wait for the unit to go, then to come back.
  bool WaitOffline() { return unit_->waitOffline(1000); }
  // Going offline has to be seen first: just after the reboot call the unit is still up, and a
  // wait for online alone could end before the restart began.
  bool WaitForReboot() { return WaitOffline() && unit_->waitOnline(3000); }

  // Searches until exactly the routed unit answers, as the updater does after a reboot.
  bool Rediscover() {
    // Up to ten searches. The count must be exactly 1 and the text before the first NUL must equal
    // the routed address; the rest of the 100-character buffer is ignored.
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string buffer(100, ' ');
      if (library_->findVXIserver(0, buffer) == 1 &&
          buffer.substr(0, buffer.find('\0')) == "192.168.0.254") {
        return true;
      }
    }
    return false;
  }

  // Drops the old connection before linking again. A failed ASSERT here leaves this helper only,
  // and the calling test goes on.
  void Relink() {
    library_->disconnectEth488();
    Link("192.168.0.254");
    std::string name(10, ' ');
    ASSERT_EQ(library_->interface_name(0, name), 0);
    ASSERT_NE(name.find("inst"), std::string::npos);
  }

  std::string Answer(const std::string& query) {
    std::string reply;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(Query(query, reply), 0) << query;
    return reply;
  }
};

TEST_F(LibraryUpdate, WholeUpdateSurvivesTwoReboots) {
  ASSERT_TRUE(Rediscover());
  Relink();
  EXPECT_EQ(Answer("DIAG:IDN?"), "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15\n");
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN Bench 4\n"), 0);
  std::string mac(20, ' ');
  ASSERT_EQ(library_->mac_address(0, mac), 0);
  // Cut at the NUL so that the saved text can be written back later and compared with a buffer of
  // exact length.
  mac = mac.substr(0, mac.find('\0'));
  ASSERT_EQ(library_->commit_config(), 0);

  WriteImage("boot.img", -1, 1000);
  WriteImage("factory.img", 100, 200000);
  WriteImage("user.img", 101, 5000);
  ASSERT_EQ(library_->flash_file(-1, "boot.img"), 0);
  ASSERT_EQ(library_->flash_file(100, "factory.img"), 0);
  ASSERT_EQ(library_->flash_file(101, "user.img"), 0);
  WriteFile("index.htm", {'<', 'h', '>'});
  WriteFile("status.htm", vxi11::Bytes(70000, 's'));
  // A colon separates the names and the NUL ends the list. No file named ignored.htm is written in
  // this test, so reading past the NUL would not give the two pages counted at the end.
  std::string pages = std::string("index.htm:status.htm") + '\0' + "ignored.htm";
  ASSERT_EQ(library_->flash_webservice(pages), 0);
  ASSERT_EQ(library_->commit_config(), 0);
  ASSERT_EQ(library_->reboot(), 0);

  // The links died with the reboot; the unit comes back with the new firmware.
  EXPECT_EQ(library_->device_write(deviceLink_, 8, "*IDN?\n"), vxi11::kConnectionLost);
  ASSERT_TRUE(WaitForReboot());
  ASSERT_TRUE(Rediscover());
  Relink();
  // The new firmware comes up with an empty serial number field, which is why the serial number,
  // MAC address and label are written again below and committed before the second reboot.
  EXPECT_EQ(Answer("DIAG:IDN?"), "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31\n");

  ASSERT_EQ(library_->device_write(deviceLink_, 8, "DIAG:SN 1234567\n"), 0);
  // A first argument of 1 stores the address, while 0 reads it.
  ASSERT_EQ(library_->mac_address(1, mac), 0);
  ASSERT_EQ(library_->device_write(deviceLink_, 8, "CAL:IDN Bench 4\n"), 0);
  ASSERT_EQ(library_->commit_config(), 0);
  ASSERT_EQ(library_->reboot(), 0);
  ASSERT_TRUE(WaitForReboot());
  ASSERT_TRUE(Rediscover());
  Relink();

  EXPECT_EQ(Answer("DIAG:IDN?"), "Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31\n");
  EXPECT_EQ(Answer("CAL:IDN?"), "Bench 4\n");
  // Seventeen characters hold six two-digit pairs and five separators exactly, so no cut at a NUL
  // is needed before comparing.
  std::string macAfter(17, ' ');
  ASSERT_EQ(library_->mac_address(0, macAfter), 0);
  EXPECT_EQ(macAfter, mac);

  const sim::UnitSnapshot snapshot = unit_->snapshot();
  EXPECT_EQ(snapshot.flashAreas.size(), 3u);
  EXPECT_EQ(snapshot.webPages.size(), 2u);
  EXPECT_EQ(snapshot.webPages.at("status.htm").size(), 70000u);
  EXPECT_EQ(snapshot.reboots, 2);
}

TEST_F(LibraryUpdate, RefusedPiecesGiveTheirErrorAndLeaveNoReplyBehind) {
  // Several pieces, all sent before the first answer is read.
  WriteImage("user.img", 101, 3 * 1024 * 1024);
  Link();
  // The simulator now answers data pieces with error 17, and flash_file must hand back that same
  // number.
  unit_->failOperation(sim::Operation::TransferData, 17);
  EXPECT_EQ(library_->flash_file(101, "user.img"), 17);
  EXPECT_EQ(unit_->snapshot().flashAreas.count(101), 0u);

  // Every answer was read: the next calls get their own.
  unit_->failOperation(sim::Operation::TransferData, 0);
  std::string name(10, ' ');
  EXPECT_EQ(library_->interface_name(0, name), 0);
  EXPECT_EQ(library_->flash_file(101, "user.img"), 0);
  EXPECT_EQ(unit_->snapshot().flashAreas.count(101), 1u);
}

TEST_F(LibraryUpdate, BadFilesAreRefusedBeforeAnythingIsSent) {
  WriteImage("factory.img", 100);
  WriteImage("user.img", 101);
  vxi11::Bytes damaged = *vxi11::image::Build(100, "00.07", "180831", vxi11::Bytes(100, 1));
  // Inverting the bits of the last byte always changes it, so the image no longer matches what
  // Build produced.
  damaged.back() ^= 0xFF;
  WriteFile("damaged.img", damaged);
  WriteFile("index.htm", {'x'});
  std::string pages = "index.htm:missing.htm";

  // Not even connected: the files are judged first.
  struct Case {
    std::int32_t area;
    const char* file;
    std::int32_t result;
  };
  // The rows also fix the order of the checks. Area 7 with an image for area 100 gives the
  // argument error, not the wrong-area one, and a good image for the right area gets as far as the
  // missing connection.
  const Case cases[] = {
      {100, "absent.img", vxi11::kFileMissing},   {100, "user.img", vxi11::kImageWrongArea},
      {100, "damaged.img", vxi11::kImageDamaged}, {7, "factory.img", vxi11::kInvalidArgument},
      {100, "factory.img", vxi11::kNotConnected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(library_->flash_file(c.area, c.file), c.result);
  }
  // The first page exists and the second does not; the whole list is refused.
  EXPECT_EQ(library_->flash_webservice(pages), vxi11::kFileMissing);

  // Repeated with a live link, so that the empty snapshot shows nothing was stored even when
  // sending was possible.
  Link("192.168.0.254");
  EXPECT_EQ(library_->flash_file(100, "user.img"), vxi11::kImageWrongArea);
  EXPECT_EQ(library_->flash_webservice(pages), vxi11::kFileMissing);
  EXPECT_TRUE(unit_->snapshot().flashAreas.empty());
  EXPECT_TRUE(unit_->snapshot().webPages.empty());
}

TEST_F(LibraryUpdate, UnitThatNeverComesBackGivesErrorsWithoutHanging) {
  Link("192.168.0.254");
  // Has to be set before the reboot starts.
  unit_->setRebootReturn(sim::RebootReturn::Never);
  ASSERT_EQ(library_->reboot(), 0);
  ASSERT_TRUE(WaitOffline());
  std::string buffer(100, ' ');
  EXPECT_EQ(library_->findVXIserver(0, buffer), 0);
  EXPECT_EQ(library_->disconnectEth488(), 0);
  std::int32_t id = 0;
  const std::int32_t result = library_->create_link("192.168.0.254", 0, 0, 0, id);
  // Either code is accepted, since a dead port may refuse the connection or just not answer.
  EXPECT_TRUE(result == vxi11::kConnectionRefused || result == vxi11::kTimeout) << result;
}

}  // namespace
