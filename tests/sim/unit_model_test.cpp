/*
 * Drives a UnitModel mostly through execute(), which takes one command line and returns text for a
 * query or nothing for a setting. Refused commands show up in the answer to SYST:ERR?, while
 * setMac returns its result as a code. Changes act on the running state at once; reboot() goes
 * back to what *SAV 0 or commit() stored, and applies a newly written factory image.
 */
#include "sim/UnitModel.h"

#include <gtest/gtest.h>

#include <string>

namespace sim {
namespace {

// The second argument is the MAC address the unit falls back to when a factory image resets its
// identity; until then it runs with the one in UnitState, 00-0D-3F-12-34-56.
UnitModel DefaultUnit() {
  return UnitModel(UnitState{}, "00-0D-3F-00-00-01");
}

std::string Ask(UnitModel& unit, const std::string& query) {
  const auto answer = unit.execute(query);
  EXPECT_TRUE(answer.has_value()) << query;
  return answer.value_or("<none>");
}

TEST(UnitModel, IdentificationFromSettings) {
  auto unit = DefaultUnit();
  EXPECT_EQ(Ask(unit, "DIAG:IDN?"), "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15");
  EXPECT_EQ(Ask(unit, "*IDN?\r\n"), unit.identification());
}

TEST(UnitModel, RawIdentificationIsServedAsGiven) {
  UnitState state;
  state.rawIdn = " Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08";
  UnitModel unit(state, "00-0D-3F-00-00-01");
  EXPECT_EQ(Ask(unit, "DIAG:IDN?\n"), state.rawIdn);
}

TEST(UnitModel, UserIdentificationOrManufacturerText) {
  auto unit = DefaultUnit();
  EXPECT_EQ(Ask(unit, "CAL:IDN?"), "Manufacturer Vantrel Electronics, Model 6210");
  EXPECT_FALSE(unit.execute("CAL:IDN Bench 4, rack B\n").has_value());
  EXPECT_EQ(Ask(unit, "CAL:IDN?"), "Bench 4, rack B");
}

TEST(UnitModel, UserIdentificationKeepsBytesAboveSeven) {
  auto unit = DefaultUnit();
  // The literal is split because a hex escape takes as many hex digits as follow, and the f of
  // "fplatz" would become part of \xFC.
  std::string text =
      "Pr\xFC"
      "fplatz 3 ";
  // The counter is an int so that it can pass 0xFF and end the loop.
  for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
  EXPECT_FALSE(unit.execute("CAL:IDN " + text + "\n").has_value());
  EXPECT_EQ(Ask(unit, "CAL:IDN?"), text);
}

TEST(UnitModel, CommandHeaderIsTheTextBeforeTheFirstSpaceInUpperCase) {
  struct Case {
    const char* line;
    const char* header;
  };
  // A leading space leaves nothing before the first space, so the header is empty. The question
  // mark in "Who?" belongs to the parameter and does not turn CAL:IDN into a query.
  for (const Case c : {Case{"diag:sn 1234567\r\n", "DIAG:SN"}, Case{"*SAV 0", "*SAV"},
                       Case{"DIAG:IDN?\n", "DIAG:IDN?"}, Case{"CAL:IDN Who? bench", "CAL:IDN"},
                       Case{" CAL:LOCK 1", ""}, Case{"", ""}}) {
    EXPECT_EQ(CommandHeader(c.line), c.header) << c.line;
  }
}

TEST(UnitModel, LockRefusesProtectedCommandsAndQueuesAnError) {
  auto unit = DefaultUnit();
  unit.execute("CAL:LOCK 1");
  EXPECT_EQ(Ask(unit, "CAL:LOCK?"), "1");
  for (const char* command : {"CAL:IDN x", "CAL:DATE 1/2/2024", "DIAG:REV 00.07", "DIAG:SN 99"}) {
    unit.execute(command);
    EXPECT_EQ(Ask(unit, "SYST:ERR?"), "-203,\"Command protected\"") << command;
  }
  EXPECT_EQ(unit.setMac("00-0D-3F-AA-BB-CC"), kServiceLocked);
  EXPECT_EQ(unit.running().serial, "1234567");
  EXPECT_EQ(unit.running().revision, "00.06");
  EXPECT_EQ(unit.running().mac, "00-0D-3F-12-34-56");

  unit.execute("CAL:LOCK 0");
  unit.execute("DIAG:SN 7654321");
  // The same command that was refused above now passes. The empty queue also shows that the
  // refused setMac left no error behind.
  EXPECT_EQ(Ask(unit, "SYST:ERR?"), "0,\"No error\"");
  EXPECT_EQ(unit.running().serial, "7654321");
}

TEST(UnitModel, SystemErrorReportsOnceThenClears) {
  struct Case {
    const char* command;
    const char* error;
  };
  const Case cases[] = {
      {"FOO:BAR 1", "-113,\"Undefined header\""},
      {"", "-113,\"Undefined header\""},
      {"DIAG:SN", "-109,\"Missing parameter\""},
      {"CAL:LOCK 7", "-224,\"Illegal parameter value\""},
      {"*SAV 3", "-224,\"Illegal parameter value\""},
  };
  for (const auto& c : cases) {
    auto unit = DefaultUnit();
    EXPECT_FALSE(unit.execute(c.command).has_value());
    EXPECT_EQ(Ask(unit, "SYST:ERR?"), c.error) << c.command;
    EXPECT_EQ(Ask(unit, "SYST:ERR?"), "0,\"No error\"") << c.command;
  }
}

TEST(UnitModel, MacTextIsValidated) {
  auto unit = DefaultUnit();
  for (const char* bad :
       {"", "00-0D-3F-12-34", "00:0D:3F:12:34:56", "00-0D-3F-12-34-5G", "00-0D-3F-12-34-567"}) {
    EXPECT_EQ(unit.setMac(bad), kServiceParameterError) << bad;
  }
  // Lower-case digits are accepted and stored in upper case.
  EXPECT_EQ(unit.setMac("00-0d-3f-ab-cd-ef"), kServiceOk);
  EXPECT_EQ(unit.running().mac, "00-0D-3F-AB-CD-EF");
}

TEST(UnitModel, PageNamesMustBePlain) {
  EXPECT_TRUE(IsPlainPageName("index.html"));
  for (const char* bad : {"", "../index.html", "a/b.html", "a\\b.html", "..", "x..html"}) {
    EXPECT_FALSE(IsPlainPageName(bad)) << bad;
  }
}

// The order matters: the serial number is set before *SAV 0 and survives, while the user text and
// the lock come after it and are lost.
TEST(UnitModel, RebootRunsWhatWasSavedOnly) {
  auto unit = DefaultUnit();
  unit.execute("DIAG:SN 1111111");
  unit.execute("*SAV 0");
  unit.execute("CAL:IDN lost on reboot");
  unit.execute("CAL:LOCK 1");
  unit.reboot();
  EXPECT_EQ(unit.running().serial, "1111111");
  EXPECT_EQ(unit.running().userIdn, "");
  EXPECT_FALSE(unit.running().calLocked);
}

TEST(UnitModel, NewFactoryImageResetsIdentityAtNextReboot) {
  auto unit = DefaultUnit();
  unit.execute("CAL:IDN Bench 4");
  unit.execute("CAL:DATE 2024-05-01");
  unit.execute("CAL:LOCK 1");
  unit.commit();
  unit.writeFlashArea(kFlashAreaFactory, {1, 2, 3}, "00.07", "180831");
  EXPECT_EQ(unit.running().revision, "00.06");  // still running the old firmware

  // The image takes effect only here: date 180831 shows as "Ver 18.08.31", and the serial number
  // and user text are emptied. The lock and the calibration date are kept from the commit.
  unit.reboot();
  EXPECT_EQ(Ask(unit, "DIAG:IDN?"), "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31");
  EXPECT_EQ(unit.running().mac, "00-0D-3F-00-00-01");
  EXPECT_EQ(Ask(unit, "CAL:IDN?"), "Manufacturer Vantrel Electronics, Model 6210");
  EXPECT_TRUE(unit.running().calLocked);
  EXPECT_EQ(unit.running().calDate, "2024-05-01");

  // The write-back survives the next reboot; the image is not applied twice.
  unit.execute("CAL:LOCK 0");
  // The lock outlived the image, so DIAG:SN would be refused without the unlock before it. If the
  // next reboot applied the image again, this serial number would be emptied.
  unit.execute("DIAG:SN 1234567");
  unit.execute("*SAV 0");
  unit.reboot();
  EXPECT_EQ(unit.running().serial, "1234567");
  EXPECT_EQ(unit.running().revision, "00.07");
}

TEST(UnitModel, OtherAreasLeaveTheFirmwareAlone) {
  auto unit = DefaultUnit();
  unit.writeFlashArea(kFlashAreaBoot, {1}, "00.07", "180831");
  unit.writeFlashArea(kFlashAreaUser, {2}, "00.07", "180831");
  unit.reboot();
  EXPECT_EQ(unit.running().revision, "00.06");
  EXPECT_EQ(unit.running().serial, "1234567");
  EXPECT_EQ(unit.flashAreas().size(), 2u);
}

}  // namespace
}  // namespace sim
