#include "update/UnitVerification.h"

#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"
#include "link/UnitCommand.h"
#include "update/IdentificationText.h"

#include <algorithm>
#include <vector>

namespace {
constexpr std::int32_t kMacRead = 0;

// Letters of a MAC address may come in either case: the library writes them in upper case,
// while a unit may report them in lower case.
bool SameMacAddress(const std::string& a, const std::string& b) {
  // Only a to z are changed, so digits and separators must match exactly: "0a" equals "0A", but
  // "0a:1b" differs from "0a-1b".
  const auto upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  const auto sameLetter = [&](char x, char y) { return upper(x) == upper(y); };
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameLetter);
}

// What the unit must carry after the update, read from its identification string: the carried
// revision and date and the serial number read at identification. Lines name what is wrong.
std::vector<std::string> MissingFromIdentification(const IdentificationFields& fields,
                                                   const UnitState& state) {
  std::vector<std::string> missing;
  if (fields.revision != kCarriedRevision)
    missing.push_back(std::string("Revision is not ") + kCarriedRevision);
  if (fields.dateDigits != kCarriedFirmwareDate)
    missing.push_back(std::string("Firmware date is not ") + kCarriedFirmwareDate);
  if (!fields.hasSerialField || fields.serialNumber != state.before.serialNumber)
    missing.push_back("Serial number is not " + state.before.serialNumber);
  return missing;
}

// A wrong answer: the error line, then what was expected and the unit's last reply line.
StepOutcome Mismatch(UpdateSession& u, const char* errorLine, const std::string& expected,
                     const std::string& lastReply, const std::vector<std::string>& details = {}) {
  u.display.showError(errorLine);
  u.display.setProgress(expected);
  u.display.addProgress("Instring$= " + lastReply);
  for (const std::string& line : details) u.display.addProgress(line);
  return StepOutcome::Failure(0, errorLine);
}

StepOutcome CommandFailed(const Reply& reply) {
  return StepOutcome::Failure(reply.status, reply.errorLine);
}

StepOutcome VerifyIdentification(UpdateSession& u, UnitFacts& verified) {
  UnitState& state = u.state;
  const Reply reply = SendCommand(u, "DIAG:IDN?");
  if (!reply.ok()) return CommandFailed(reply);
  verified.identification = reply.text;
  const IdentificationFields fields = ParseIdentification(reply.text);
  if (fields.hasSerialField) verified.serialNumber = fields.serialNumber;
  verified.firmwareDate = fields.dateDigits;

  const bool same = reply.text == state.identificationAfter;
  const std::vector<std::string> missing =
      same ? MissingFromIdentification(fields, state) : std::vector<std::string>();
  if (!same || !missing.empty()) {
    return Mismatch(u, "IDN String not correct", "NewIDN$ = " + state.identificationAfter,
                    reply.text, missing);
  }
  return StepOutcome::Success();
}

// A failed read counts as a wrong address, whatever the library left in the buffer.
StepOutcome VerifyMacAddress(UpdateSession& u, UnitFacts& verified) {
  UnitState& state = u.state;
  std::string buffer = BlankBuffer(kMacTextLength);
  const std::int16_t status = LowWord(u.lib.mac_address(kMacRead, buffer));
  if (status == 0) verified.macAddress = buffer;
  if (status != 0 || !SameMacAddress(buffer, state.before.macAddress)) {
    // The last reply line is the identification string just checked.
    const StepOutcome wrong =
        Mismatch(u, "MAC Address not correct", "macaddr$ = " + state.before.macAddress,
                 verified.identification);
    return StepOutcome::Failure(status, wrong.errorLine);
  }
  return StepOutcome::Success();
}

StepOutcome VerifyUserIdentification(UpdateSession& u, UnitFacts& verified) {
  UnitState& state = u.state;
  if (!state.before.hasUserIdentification) return StepOutcome::Success();
  const Reply reply = SendCommand(u, "CAL:IDN?");
  if (!reply.ok()) return CommandFailed(reply);
  verified.hasUserIdentification = true;
  verified.userIdentification = reply.text;
  if (reply.text != state.before.userIdentification) {
    return Mismatch(u, "User identification not correct",
                    "userIDN$ = " + state.before.userIdentification, reply.text);
  }
  return StepOutcome::Success();
}
}  // namespace

StepOutcome VerifyUnit(UpdateSession& u, UnitFacts& verified) {
  UnitState& state = u.state;
  StepOutcome outcome = VerifyIdentification(u, verified);
  if (!outcome.succeeded) return outcome;
  u.display.setServerResponse(state.before.hasUserIdentification ? state.before.userIdentification
                                                                 : verified.identification);
  outcome = VerifyMacAddress(u, verified);
  if (!outcome.succeeded) return outcome;
  outcome = VerifyUserIdentification(u, verified);
  if (!outcome.succeeded) return outcome;
  u.display.addServerResponse("Mac Address = " + state.before.macAddress);
  u.display.refresh(Presenter::Box::ServerResponse);
  return StepOutcome::Success();
}
