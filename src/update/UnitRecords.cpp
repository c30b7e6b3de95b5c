#include "update/UnitRecords.h"

#include "core/SystemConstants.h"
#include "update/FactRules.h"
#include "update/IdentificationText.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr char kLabelTitle[] = "Unit label";
constexpr char kLabelSerialText[] =
    "The unit's serial number field is blank, and the journal holds unfinished updates that "
    "may be its own.  Type the serial number printed on the unit's label to finish its update, "
    "or Cancel to finish none.";
constexpr char kLabelMacText[] =
    "Several unfinished updates hold the serial number of the unit's label.  Type the MAC "
    "address printed on the label (XX-XX-XX-XX-XX-XX), or Cancel to choose from the list.";

std::string WithoutOuterSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool SameMac(const std::string& a, const std::string& b) {
  return Upper(a) == Upper(b);
}

std::string UnusableLine(const UnfinishedUpdate& record, const FactProblem& problem) {
  return "The unfinished update " + record.id + " from bench " + record.bench + " (" +
         record.startedAt + ") is not offered: " + problem.line() + ".";
}

// The firmware date the record's unit had, from its identification string as the journal keeps
// it.
std::string FirmwareDateBefore(const UnitFacts& before) {
  if (before.identification.empty()) return before.firmwareDate;
  return ParseIdentification(before.identification).dateDigits;
}

// The record's facts with what it lacked (an update cut before the facts were all read) from a
// unit that still holds them.
UnitFacts CompletedFacts(const UnitFacts& held, const UnitFacts& unit) {
  UnitFacts done = held;
  if (done.identification.empty()) done.identification = unit.identification;
  if (done.macAddress.empty()) done.macAddress = unit.macAddress;
  if (!done.hasUserIdentification && unit.hasUserIdentification) {
    done.hasUserIdentification = true;
    done.userIdentification = unit.userIdentification;
  }
  if (done.calibrationDate.empty()) done.calibrationDate = unit.calibrationDate;
  return done;
}

// One of the unit's serial number, or any while the unit's is blank, as an update leaves it
// mid-way.
bool UnderWayOnUnit(const UnfinishedUpdate& record, const UnitFacts& unit) {
  return record.underWay &&
         (record.facts.serialNumber == unit.serialNumber || unit.serialNumber.empty());
}

bool SameFacts(const UnitFacts& a, const UnitFacts& b) {
  return a.identification == b.identification && a.macAddress == b.macAddress &&
         a.hasUserIdentification == b.hasUserIdentification &&
         a.userIdentification == b.userIdentification && a.calibrationDate == b.calibrationDate;
}

// A record of this unit met again while the unit still holds its values is completed from it,
// so that it never offers or writes a blank it could have known.
void CompleteFromUnit(UpdateSession& u, UnfinishedUpdate& record, const UnitFacts& unit) {
  if (record.facts.serialNumber != unit.serialNumber || !UnitKeptItsValues(record, unit)) return;
  const UnitFacts completed = CompletedFacts(record.facts, unit);
  if (SameFacts(completed, record.facts)) return;
  std::string problem;
  if (!u.journal->complete(record.id, completed, problem)) {
    u.display.addProgress("The unfinished update " + record.id +
                          " could not be completed from the unit: " + problem);
    return;
  }
  record.facts = completed;
}

std::vector<UnfinishedUpdate> WithSerial(const std::vector<UnfinishedUpdate>& records,
                                         const std::string& serial) {
  std::vector<UnfinishedUpdate> kept;
  for (const UnfinishedUpdate& record : records)
    if (record.facts.serialNumber == serial) kept.push_back(record);
  return kept;
}

// Records that share a serial number are told apart by the MAC address on the label, when
// their MAC addresses differ.
std::vector<UnfinishedUpdate> ByLabelMac(UpdateSession& u, std::vector<UnfinishedUpdate> kept) {
  const bool differ = std::any_of(kept.begin(), kept.end(), [&](const UnfinishedUpdate& r) {
    return !SameMac(r.facts.macAddress, kept.front().facts.macAddress);
  });
  if (kept.size() < 2 || !differ) return kept;
  const std::optional<std::string> typed =
      u.display.presenter().ask({QuestionKind::LabelMacAddress, kLabelTitle, kLabelMacText});
  if (!typed) return kept;
  const std::string mac = WithoutOuterSpaces(*typed);
  std::vector<UnfinishedUpdate> matching;
  for (const UnfinishedUpdate& record : kept)
    if (SameMac(record.facts.macAddress, mac)) matching.push_back(record);
  if (matching.empty()) {
    u.display.addProgress("No unfinished update holds the MAC address " + mac +
                          " of the unit's label.");
  }
  return matching;
}
}  // namespace

void FindRecordsOfUnit(UpdateSession& u, IdentificationOutcome& out) {
  UnitState& state = u.state;
  state.records.clear();
  state.ownRecords = false;
  state.labelSerial.clear();
  if (u.journal == nullptr) return;
  const std::vector<UnfinishedUpdate> records = u.journal->unfinished();
  for (const UnfinishedUpdate& record : records) {
    if (!UnderWayOnUnit(record, out.facts)) continue;
    out.underWayElsewhere = record;
    return;
  }
  if (out.facts.verdict == FirmwareVerdict::Newer) return;
  const std::string& serial = out.facts.serialNumber;
  for (UnfinishedUpdate record : records) {
    const std::string& held = record.facts.serialNumber;
    // A record that holds no serial number tells no unit it is its own.
    if (held.empty() || (!serial.empty() && held != serial)) continue;
    CompleteFromUnit(u, record, out.facts);
    if (const std::optional<FactProblem> problem = FactsProblem(record.facts)) {
      out.unusableRecords.push_back(UnusableLine(record, *problem));
      u.display.addProgress(out.unusableRecords.back());
      continue;
    }
    out.unfinished.push_back(record);
  }
  out.labelNeeded = serial.empty() && !out.unfinished.empty();
  state.records = out.unfinished;
  state.ownRecords = !out.labelNeeded;
}

std::string UnderWayElsewhereLine(const std::string& address, const UnfinishedUpdate& record) {
  return "The unit at " + address + " is being updated on bench " + record.bench + " (since " +
         record.startedAt +
         "): one unit, one update. Let that update end there; should that program be cut, the "
         "update can be finished here afterwards.";
}

std::string MidUpdateElsewhereLine(const std::string& address) {
  return "The unit at " + address +
         " has no serial number: it is in the middle of an update elsewhere, or one was cut "
         "there. Finish it on the bench that holds its record; without a record, restore its "
         "values by hand (help: Restoring by hand).";
}

std::vector<UnfinishedUpdate> RecordsOfThisUnit(UpdateSession& u,
                                                const IdentificationOutcome& identified) {
  if (!identified.labelNeeded) return identified.unfinished;
  const std::optional<std::string> typed =
      u.display.presenter().ask({QuestionKind::LabelSerialNumber, kLabelTitle, kLabelSerialText});
  // Without the label the records stay possible owners: none is offered, none is lost.
  if (!typed) return {};
  const std::string serial = WithoutOuterSpaces(*typed);
  if (const std::string why = SerialNumberProblem(serial); !why.empty()) {
    u.display.addProgress("The serial number typed from the label " + why + ".");
    return {};
  }
  UnitState& state = u.state;
  state.records = WithSerial(identified.unfinished, serial);
  state.ownRecords = true;
  state.labelSerial = serial;
  if (state.records.empty()) {
    u.display.addProgress("No unfinished update holds the serial number " + serial +
                          " of the unit's label.");
    return {};
  }
  state.records = ByLabelMac(u, state.records);
  return state.records;
}

bool RecordFitsUnit(const UnitState& state, const UnfinishedUpdate& record, const UnitFacts& unit) {
  const std::string& held = record.facts.serialNumber;
  if (unit.verdict == FirmwareVerdict::Newer || held.empty()) return false;
  if (unit.serialNumber == held) return true;
  return unit.serialNumber.empty() && state.labelSerial == held;
}

bool UnitKeptItsValues(const UnfinishedUpdate& record, const UnitFacts& unit) {
  // The unit came back on the new firmware when the record's update reached the first reboot,
  // or when its unit ran other firmware before (a record whose later steps the journal lost).
  const bool rebooted = record.stepReached && ValuesAtRiskFrom(*record.stepReached);
  return unit.verdict != FirmwareVerdict::Current ||
         (!rebooted && FirmwareDateBefore(record.facts) == kCarriedFirmwareDate);
}

bool UnitHoldsRecordValues(const UnitFacts& unit, const UnfinishedUpdate& record) {
  const UnitFacts& held = record.facts;
  return unit.serialNumber == held.serialNumber && SameMac(unit.macAddress, held.macAddress) &&
         unit.hasUserIdentification == held.hasUserIdentification &&
         (!held.hasUserIdentification || unit.userIdentification == held.userIdentification) &&
         unit.locked == held.locked;
}

void RecordsDeclined(UpdateSession& u) {
  UnitState& state = u.state;
  if (!state.ownRecords) return;
  for (const UnfinishedUpdate& record : state.records)
    state.before.locked = state.before.locked || record.facts.locked;
}

std::string LostValuesProblem(const UnitState& state) {
  if (state.records.empty()) return {};
  if (!state.ownRecords) {
    return "Unfinished updates in the journal may be this unit's, whose serial number field is "
           "blank: link again and type the serial number on its label to finish its own, or "
           "close them (history --close); the unit was not changed.";
  }
  const UnitFacts& unit = state.before;
  for (const UnfinishedUpdate& record : state.records) {
    const UnitFacts& held = record.facts;
    std::vector<std::string> lost;
    if (unit.serialNumber != held.serialNumber) lost.push_back("serial number");
    if (!held.macAddress.empty() && !SameMac(unit.macAddress, held.macAddress))
      lost.push_back("MAC address");
    if (held.hasUserIdentification &&
        (!unit.hasUserIdentification || unit.userIdentification != held.userIdentification))
      lost.push_back("user identification");
    if (lost.empty()) continue;
    std::string values;
    for (const std::string& value : lost) values += (values.empty() ? "" : ", ") + value;
    return "The unfinished update " + record.id +
           " of this unit holds values the unit has "
           "lost (" +
           values +
           "): link again and finish it, or close it (history --close); "
           "the unit was not changed.";
  }
  return {};
}
