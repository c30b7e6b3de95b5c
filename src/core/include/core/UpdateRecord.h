#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// A value that starts empty and is later set to 0 or 1. Empty compares equal to 0 and
// unequal to 1, as the procedures expect of a flag nobody has set yet.
class Flag {
 public:
  Flag() = default;
  Flag& operator=(int value) {
    value_ = value;
    return *this;
  }
  bool isEmpty() const { return !value_.has_value(); }
  int value() const { return value_.value_or(0); }
  friend bool operator==(const Flag& flag, int value) { return flag.value() == value; }
  friend bool operator!=(const Flag& flag, int value) { return !(flag == value); }

 private:
  std::optional<int> value_;
};

// The program-wide state of the update in progress. Exactly one exists, owned by the main
// window; every handler and procedure reads and writes its fields directly. The names follow
// the window's naming so that each field can be traced through every step that uses it.
struct UpdateRecord {
  static constexpr int kHtmlNameSlots = 11;
  static constexpr int kBufferLength = 100;

  std::int32_t Linknum = 0;      // interface link id; nothing reads it
  std::int32_t LinknumI = 0;     // device link id to "inst0"; copied into budlink
  std::int32_t budlink = 0;      // link that carries every command; 0 = no device link
  QString NL;                    // line break joining multi-line messages
  QString Instring;              // last reply of the unit; also the identification working text
  Flag MsgSentFlg;               // 1: traffic since the last keep-alive tick
  std::int16_t Er = 0;           // low 16 bits, signed, of the last library result kept
  QString OldIDN;                // identification string read at identification
  QString NewIDN;                // identification string read after the write-back
  std::int16_t UpdateState = 0;  // 0 none, 1 identified, 2 flashed, 3 written back
  QString SNstring;              // serial number taken from the identification string
  QString macaddr;               // MAC address as read at identification
  QString userIDN;               // user identification text of the unit
  Flag userIDNFlg;               // 1: userIDN must be written back
  std::int16_t Lockstate = 0;    // calibration lock state; 1 = locked
  QString Cmdstring;             // command text handed to DevCmd
  QString Bufstring;             // blank template for reply and server buffers
  QString Srvrstring;            // server name buffer / selected server address
  std::array<QString, kHtmlNameSlots> HTMLname;  // web page file names
  std::int16_t HTMLcnt = 0;                      // leading entries of HTMLname in use
};
