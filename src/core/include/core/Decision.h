#pragma once

#include <string>
#include <vector>

// What the procedures ask the operator to decide, by kind. A front end answers each kind in its
// own way (the window with the buttons of its message box, the command line from its options
// or its prompt), never by the words or the buttons of a question.
enum class DecisionKind {
  ConfirmUpdate,           // the warning before anything is written to the unit
  ReloadWebPages,          // the standard web pages over the unit's own
  ProgramSameFirmware,     // the unit runs this program's firmware already
  ProgramOlderFirmware,    // the unit's firmware is newer than this program's
  FinishUnfinishedUpdate,  // a cut update of this unit, kept in the journal
  // A notice, only acknowledged: the unit is not at the factory default address.
  WrongAddress,
};

// One decision with what it shows. Texts are bytes, as every text of the procedures.
struct Decision {
  DecisionKind kind;
  std::string title;
  std::string text;
};

// What the procedures ask the operator to type, by kind: what the unit's label says, for a unit
// whose own fields no longer tell which unfinished update is its own. A barcode scanner types
// like a keyboard.
enum class QuestionKind {
  LabelSerialNumber,  // the serial number printed on the unit's label
  LabelMacAddress,    // the MAC address printed on it, when two records share a serial number
};

struct Question {
  QuestionKind kind;
  std::string title;
  std::string text;
};

// One of several unfinished updates of this unit to finish, or none.
struct Choice {
  std::string title;
  std::string text;
  std::vector<std::string> options;  // one line each
};
