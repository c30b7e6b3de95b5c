#include "update/RevisionWriteBack.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"

#include <QStringList>

namespace {
// Lets the unit finish storing before the next command.
constexpr double kStoreSeconds = 0.3;
constexpr std::int32_t kMacWrite = 1;

// What the write-back could not do. Every later step still runs, so that what can be kept is
// written and saved; the failures are shown together at the end.
struct WriteBackFailures {
  QString firstErrorLine;
  QStringList byHand;  // what the operator must restore, with the value to restore

  bool none() const { return firstErrorLine.isEmpty(); }
  void add(const QString& errorLine, const QString& byHandLine = QString()) {
    if (firstErrorLine.isEmpty()) firstErrorLine = errorLine;
    if (!byHandLine.isEmpty()) byHand << byHandLine;
  }
};

QString NotRestored(const char* what, const QString& value) {
  return QLatin1String(what) + QStringLiteral(" not restored - restore by hand: ") + value;
}

void SaveSettings(ProcedureContext& u) {
  SendCommand(u, QStringLiteral("*SAV 0"));
}

// Sends a command that puts something of the unit's back; a refusal is noted with the line
// that tells the operator what to restore by hand.
void Restore(ProcedureContext& u, const QString& command, WriteBackFailures& failures,
             const QString& byHandLine) {
  SendCommand(u, command);
  if (u.rec.Er != 0) failures.add(u.ui.errorText(), byHandLine);
}

void WriteMacAddress(ProcedureContext& u, WriteBackFailures& failures) {
  UpdateRecord& rec = u.rec;
  const QString asRead = rec.macaddr;
  std::string mac = ToLibraryText(rec.macaddr);
  rec.Er = LowWord(u.lib.mac_address(kMacWrite, mac));
  rec.macaddr = FromLibraryBuffer(mac);
  if (rec.Er == 0) return;
  ShowError(u.ui, QStringLiteral("Device MAC address write Error") + NumberText(rec.Er));
  failures.add(u.ui.errorText(), NotRestored("MAC address", asRead));
}

// The identification string after the write-back, kept for the final check.
void ReadNewIdentification(ProcedureContext& u, WriteBackFailures& failures) {
  UpdateRecord& rec = u.rec;
  SendCommand(u, QStringLiteral("DIAG:IDN?"));
  if (rec.Er != 0) {
    failures.add(u.ui.errorText());
    return;
  }
  rec.NewIDN = rec.Instring;
  u.ui.setServerResponseText(rec.userIDNFlg == 1 ? rec.userIDN : rec.Instring);
  u.ui.refresh(Reporter::Box::ServerResponse);
  AddProgress(u.ui, rec, QStringLiteral("The IDN message has been updated"));
  u.ui.refresh(Reporter::Box::Progress);
}

// The first failure's line goes back into the error box, where later commands had hidden it.
void ReportFailures(ProcedureContext& u, const WriteBackFailures& failures) {
  for (const QString& line : failures.byHand) AddProgress(u.ui, u.rec, line);
  u.ui.refresh(Reporter::Box::Progress);
  ShowError(u.ui, failures.firstErrorLine);
}
}  // namespace

void WrtRev(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  const bool locked = rec.Lockstate == 1;
  const QString revision = QLatin1String(kCarriedRevision);
  WriteBackFailures failures;

  // A failure here shows in the writes that the lock then refuses.
  if (locked) SendCommand(u, QStringLiteral("CAL:LOCK 0"));
  Restore(u, QStringLiteral("DIAG:REV ") + revision, failures, NotRestored("Revision", revision));
  // A blank serial number has nothing to restore, and the unit would refuse an empty one.
  if (!rec.SNstring.isEmpty()) {
    Restore(u, QStringLiteral("DIAG:SN ") + rec.SNstring, failures,
            NotRestored("Serial number", rec.SNstring));
  }
  WriteMacAddress(u, failures);
  SaveSettings(u);
  ReadNewIdentification(u, failures);

  if (rec.userIDNFlg == 1) {
    Restore(u, QStringLiteral("CAL:IDN ") + rec.userIDN, failures,
            NotRestored("User identification", rec.userIDN));
    SaveSettings(u);
    Pause(u, kStoreSeconds);
  }
  const QString date = u.clock.dateText();
  Restore(u, QStringLiteral("CAL:DATE ") + date, failures, NotRestored("Calibration date", date));
  Pause(u, kStoreSeconds);
  if (locked) {
    Restore(u, QStringLiteral("CAL:LOCK 1"), failures,
            QStringLiteral("Calibration lock not restored - lock the unit by hand"));
  }
  SaveSettings(u);
  Pause(u, kStoreSeconds);
  rec.MsgSentFlg = 1;

  if (failures.none()) {
    rec.UpdateState = 3;
  } else {
    ReportFailures(u, failures);
  }
}
