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
  CloseReason,        // why an unfinished update is closed without finishing it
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
  // An option's record may also be closed without finishing it: Presenter::choose then answers
  // CloseOption(index) for that.
  bool closable = false;
};

// What Presenter::choose answers to close option `index` of a closable choice, and the option
// such an answer closes (-1: the answer closes none).
constexpr int CloseOption(int index) {
  return -2 - index;
}
constexpr int ClosedOption(int answer) {
  return answer <= -2 ? -2 - answer : -1;
}
