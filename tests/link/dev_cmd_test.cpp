#include "UpdaterFixture.h"
#include "link/DevCmd.h"
#include "link/LibraryText.h"
#include "link/Pause.h"

#include <string>
#include <vector>

namespace {

class DevCmdTest : public UpdaterFixture {
 protected:
  DevCmdTest() { rec.budlink = 7; }
};

TEST_F(DevCmdTest, QueryWritesWithLineFeedThenReadsIntoBlankBuffer) {
  lib.scriptReply("ABC\n");
  SendCommand(u, "DIAG:IDN?");

  const std::string blank(100, ' ');
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{
                                 "device_write(7, 8, DIAG:IDN?\n)",
                                 "device_read(7, 128, " + blank + ", 100, 10)",
                             }));
  EXPECT_EQ(rec.Cmdstring, "DIAG:IDN?");
  EXPECT_EQ(rec.Instring, "ABC");
  EXPECT_EQ(rec.Er, 0);
  EXPECT_EQ(rec.MsgSentFlg, 1);
}

TEST_F(DevCmdTest, ReplyIsTrimmedOfTrailingSpacesThenCutAtFirstLineFeed) {
  struct Case {
    const char* written;  // what the library puts at the buffer's start
    QString instring;
  };
  const std::vector<Case> cases{
      {"ABC\n", "ABC"}, {"  12.5  ", "  12.5"}, {"ABC\r\n", "ABC\r"}, {"one\ntwo\n", "one"},
      {"", ""},
  };
  for (const Case& c : cases) {
    lib.scriptReply(c.written);
    SendCommand(u, "CAL:LOCK?");
    EXPECT_EQ(rec.Instring, c.instring) << '"' << c.written << '"';
  }
}

TEST_F(DevCmdTest, ReadRestartsFromBlankBufferAfterAnEarlierReply) {
  lib.scriptReply("LONG-REPLY-TEXT\n");
  SendCommand(u, "DIAG:IDN?");
  lib.scriptReply("1\n");
  SendCommand(u, "CAL:LOCK?");
  EXPECT_EQ(lib.calls().back().args[2], std::string(100, ' '));
  EXPECT_EQ(rec.Instring, "1");
}

TEST_F(DevCmdTest, CommandWithoutQuestionMarkIsOnlyWritten) {
  rec.Instring = "previous";
  SendCommand(u, "CAL:LOCK 0");
  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"device_write(7, 8, CAL:LOCK 0\n)"});
  EXPECT_EQ(rec.Instring, "previous");
  EXPECT_EQ(rec.MsgSentFlg, 1);
}

TEST_F(DevCmdTest, AQueryIsKnownByItsHeader) {
  struct Case {
    const char* command;
    bool query;
  };
  for (const Case c :
       {Case{"DIAG:IDN?", true}, Case{"A?B", true}, Case{"CAL:LOCK?", true},
        Case{"CAL:IDN Who? bench", false}, Case{"CAL:IDN ?", false}, Case{"*SAV 0", false}}) {
    lib.clearCalls();
    SendCommand(u, c.command);
    EXPECT_EQ(lib.calls().size(), c.query ? 2u : 1u) << c.command;
  }
}

// Every byte the unit holds comes back into the unit unchanged: a reply byte becomes one
// character and that character one byte again (a user identification in a single-byte code
// page, "Pr\374fplatz 3", must not turn into a replacement character).
TEST_F(DevCmdTest, EveryByteValueSurvivesAReadAndAWriteBack) {
  for (int value = 0; value <= 0xFF; ++value) {
    if (value == '\n') continue;  // ends the reply; checked below without the read
    const std::string byte(1, static_cast<char>(value));
    lib = FakeLibrary{};
    lib.scriptReply("<" + byte + ">\n");
    SendCommand(u, "CAL:IDN?");
    ASSERT_EQ(rec.Instring.size(), 3) << value;
    EXPECT_EQ(rec.Instring.at(1).unicode(), value);
    SendCommand(u, "CAL:IDN " + rec.Instring);
    EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN <" + byte + ">") << value;
  }
  std::string all;
  for (int value = 0; value <= 0xFF; ++value) all += static_cast<char>(value);
  EXPECT_EQ(ToLibraryText(FromLibraryBuffer(all)), all);
  EXPECT_EQ(FromLibraryBuffer("Pr\374fplatz 3"), QString::fromUtf8("Pr\u00FCfplatz 3"));
}

TEST_F(DevCmdTest, FailedWriteShowsTheCommandAndReadsNothing) {
  rec.Instring = "previous";
  lib.script("device_write", 0x00010005);
  SendCommand(u, "DIAG:IDN?");

  EXPECT_EQ(lib.calls().size(), 1u);
  EXPECT_EQ(rec.Er, 5);
  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(rec.Instring, "previous");
  EXPECT_TRUE(rec.MsgSentFlg.isEmpty());
}

TEST_F(DevCmdTest, FailedReadKeepsTheRawBufferAndShowsTheCommand) {
  lib.script("device_read", FakeLibrary::Answer{-1, "AB", {}});
  SendCommand(u, "CAL:IDN?");

  EXPECT_EQ(rec.Er, -1);
  EXPECT_EQ(ui.error, "Device Read Error-1 CmdStr$= CAL:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(rec.Instring, "AB" + QString(98, ' '));
  EXPECT_EQ(rec.MsgSentFlg, 1);  // from the write
}

TEST_F(DevCmdTest, SuccessHidesAnEarlierError) {
  lib.script("device_write", 3);
  SendCommand(u, "*SAV 0");
  ASSERT_TRUE(ui.errorShown);

  SendCommand(u, "*SAV 0");
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.error, "device Write Error 3 CmdStr$= *SAV 0");  // text stays
  EXPECT_EQ(rec.Er, 0);
}

TEST_F(DevCmdTest, PauseWaitsOnTheClock) {
  Pause(u, 0.3);
  EXPECT_EQ(clock.pauses, std::vector<double>{0.3});
}

}  // namespace
