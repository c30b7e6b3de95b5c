/*
 * Gathers the facts that describe a unit, either from a record that an identification has already
 * filled or by linking to the unit and asking it. The second way works on a record and a quiet
 * reporter of its own, sends three queries, reads the MAC address, and releases the unit whether
 * or not the reading succeeded.
 */
#include "cli/UnitFactsReading.h"

#include "cli/QuietReporter.h"
#include "core/ProcedureContext.h"
#include "core/RecordDefaults.h"
#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/LinkEstablishment.h"
#include "link/StatusCode.h"
#include "update/IdentificationText.h"
#include "update/UnitRelease.h"

namespace {
// A unit without user identification answers "CAL:IDN?" with its factory text.
const QLatin1String kFactoryIdentificationMarker("Manufacturer");
constexpr std::int32_t kMacRead = 0;

// Sends a query; false when the exchange failed.
bool Query(ProcedureContext& c, const QString& command, QString& reply) {
  SendCommand(c, command);
  // The reply is copied even when the exchange failed, so callers may use it only after a true
  // result.
  reply = c.rec.Instring;
  return c.rec.Er == 0;
}

// The facts are filled only after the three queries and the MAC call have succeeded; the first
// failure skips the rest and leaves them untouched.
bool ReadFacts(ProcedureContext& c, UnitFacts& facts) {
  QString idn, user, lock;
  if (!Query(c, QStringLiteral("DIAG:IDN?"), idn) || !Query(c, QStringLiteral("CAL:IDN?"), user) ||
      !Query(c, QStringLiteral("CAL:LOCK?"), lock))
    return false;
  std::string mac = BlankLibraryBuffer(kMacTextLength);
  // Success is judged by the low word of the result alone.
  if (LowWord(c.lib.mac_address(kMacRead, mac)) != 0) return false;
  facts.identification = idn;
  facts.serialNumber = ParseIdentification(idn).serialNumber;
  facts.userIdentification = user.startsWith(kFactoryIdentificationMarker) ? QString() : user;
  facts.macAddress = FromLibraryBuffer(mac);
  // Only a lock value of 1 counts as locked.
  facts.locked = LockStateValue(lock) == 1;
  facts.known = true;
  return true;
}
}  // namespace

UnitFacts FactsFromIdentification(const UpdateRecord& rec) {
  UnitFacts facts;
  facts.known = true;
  facts.identification = rec.OldIDN;
  facts.serialNumber = rec.SNstring;
  facts.macAddress = rec.macaddr;
  facts.userIdentification = rec.userIDNFlg == 1 ? rec.userIDN : QString();
  facts.locked = rec.Lockstate == 1;
  return facts;
}

UnitFacts ReadUnitFacts(InterfaceLibrary& lib, Clock& clock, const QString& address,
                        QStringList& errors) {
  // A fresh record keeps this reading apart from any update's own values.
  UpdateRecord rec;
  InitialiseRecord(rec);
  QuietReporter ui;
  ui.setServerBoxText(address);
  ProcedureContext c{rec, ui, lib, clock};
  UnitFacts facts;
  // A failed link and a failed query end alike, with default facts.
  if (CreateLinkClick(c) && !ReadFacts(c, facts)) facts = UnitFacts();
  ReleaseUnit(c);
  // Taken after the release, so errors reported during it are included.
  errors = ui.errors();
  return facts;
}
