#include "UpdaterFixture.h"
#include "link/DevCmd.h"

#include <string>
#include <vector>

namespace {

class DevCmdTest : public UpdaterFixture {
 protected:
  DevCmdTest() { state.deviceLinkId = 7; }
};

TEST_F(DevCmdTest, QueryWritesWithLineFeedThenReadsIntoBlankBuffer) {
  lib.scriptReply("ABC\n");
  EXPECT_EQ(SendCommand(u, "DIAG:IDN?"), 0);

  const std::string blank(100, ' ');
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{
                                 "device_write(7, 8, DIAG:IDN?\n)",
                                 "device_read(7, 128, " + blank + ", 100, 10)",
                             }));
  EXPECT_EQ(state.lastReply, "ABC");
  EXPECT_EQ(state.lastStatus, 0);
  EXPECT_TRUE(u.traffic.sinceTick);
}

TEST_F(DevCmdTest, ReplyIsTrimmedOfTrailingSpacesThenCutAtFirstLineFeed) {
  struct Case {
    const char* written;  // what the library puts at the buffer's start
    const char* reply;
  };
  for (const Case c : {Case{"ABC\n", "ABC"}, Case{"  12.5  ", "  12.5"}, Case{"ABC\r\n", "ABC\r"},
                       Case{"one\ntwo\n", "one"}, Case{"", ""}}) {
    lib.scriptReply(c.written);
    SendCommand(u, "CAL:LOCK?");
    EXPECT_EQ(state.lastReply, c.reply) << '"' << c.written << '"';
  }
}

TEST_F(DevCmdTest, ReadRestartsFromBlankBufferAfterAnEarlierReply) {
  lib.scriptReply("LONG-REPLY-TEXT\n");
  SendCommand(u, "DIAG:IDN?");
  lib.scriptReply("1\n");
  SendCommand(u, "CAL:LOCK?");
  EXPECT_EQ(lib.calls().back().args[2], std::string(100, ' '));
  EXPECT_EQ(state.lastReply, "1");
}

TEST_F(DevCmdTest, CommandWithoutQuestionMarkIsOnlyWritten) {
  state.lastReply = "previous";
  EXPECT_EQ(SendCommand(u, "CAL:LOCK 0"), 0);
  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"device_write(7, 8, CAL:LOCK 0\n)"});
  EXPECT_EQ(state.lastReply, "previous");
  EXPECT_TRUE(u.traffic.sinceTick);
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

// Every byte the unit holds comes back into the unit unchanged (a user identification in a
// single-byte code page, "Pr\374fplatz 3", stays those bytes).
TEST_F(DevCmdTest, EveryByteValueSurvivesAReadAndAWriteBack) {
  for (int value = 0; value <= 0xFF; ++value) {
    if (value == '\n') continue;  // ends the reply
    const std::string byte(1, static_cast<char>(value));
    lib = FakeLibrary{};
    lib.scriptReply("<" + byte + ">\n");
    SendCommand(u, "CAL:IDN?");
    ASSERT_EQ(state.lastReply.size(), 3u) << value;
    EXPECT_EQ(static_cast<unsigned char>(state.lastReply.at(1)), value);
    SendCommand(u, "CAL:IDN " + state.lastReply);
    EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN <" + byte + ">") << value;
  }
  lib.scriptReply("Pr\374fplatz 3\n");
  SendCommand(u, "CAL:IDN?");
  EXPECT_EQ(state.lastReply, "Pr\374fplatz 3");
}

TEST_F(DevCmdTest, FailedWriteShowsTheCommandAndReadsNothing) {
  state.lastReply = "previous";
  lib.script("device_write", 0x00010005);
  EXPECT_EQ(SendCommand(u, "DIAG:IDN?"), 5);

  EXPECT_EQ(lib.calls().size(), 1u);
  EXPECT_EQ(state.lastStatus, 5);
  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:IDN?");
  EXPECT_EQ(u.display.errorLine(), ui.error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(state.lastReply, "previous");
  EXPECT_FALSE(u.traffic.sinceTick);
}

TEST_F(DevCmdTest, FailedReadKeepsTheRawBufferAndShowsTheCommand) {
  lib.script("device_read", FakeLibrary::Answer{-1, "AB", {}});
  EXPECT_EQ(SendCommand(u, "CAL:IDN?"), -1);

  EXPECT_EQ(state.lastStatus, -1);
  EXPECT_EQ(ui.error, "Device Read Error-1 CmdStr$= CAL:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(state.lastReply, "AB" + std::string(98, ' '));
  EXPECT_TRUE(u.traffic.sinceTick);  // from the write
}

TEST_F(DevCmdTest, SuccessHidesAnEarlierError) {
  lib.script("device_write", 3);
  SendCommand(u, "*SAV 0");
  ASSERT_TRUE(ui.errorShown);

  EXPECT_EQ(SendCommand(u, "*SAV 0"), 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_FALSE(u.display.errorShown());
  EXPECT_EQ(ui.error, "device Write Error 3 CmdStr$= *SAV 0");  // text stays
  EXPECT_EQ(state.lastStatus, 0);
}

}  // namespace
