/*
 * Checks how SendCommand turns a command into library calls and the library's answer into a Reply.
 * A command is written with a line feed added; if its header marks it as a query, a read into a
 * blank buffer follows, and the text is trimmed and cut. A failure in either step ends in an error
 * line that names the command, both in the Reply and on the window. The fake library records its
 * calls and plays back scripted answers, so replies have to be queued before the command is sent.
 */
#include "UpdaterFixture.h"
#include "link/UnitCommand.h"

#include <string>
#include <vector>

namespace {

class UnitCommandTest : public UpdaterFixture {
 protected:
  // The link number 7 is the first argument expected in the recorded calls.
  UnitCommandTest() { state.deviceLinkId = 7; }
};

TEST_F(UnitCommandTest, QueryWritesWithLineFeedThenReadsIntoBlankBuffer) {
  lib.scriptReply("ABC\n");
  const Reply reply = SendCommand(u, "DIAG:IDN?");
  EXPECT_TRUE(reply.ok());

  const std::string blank(100, ' ');
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{
                                 "device_write(7, 8, DIAG:IDN?\n)",
                                 "device_read(7, 128, " + blank + ", 100, 10)",
                             }));
  EXPECT_EQ(reply.text, "ABC");
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.errorLine, "");
  EXPECT_TRUE(u.traffic.sinceTick);
}

TEST_F(UnitCommandTest, ReplyIsTrimmedOfTrailingSpacesThenCutAtFirstLineFeed) {
  struct Case {
    const char* written;  // what the library puts at the buffer's start
    const char* reply;
  };
  // Leading spaces and a carriage return stay, since the trim takes spaces at the end and the cut
  // looks for a line feed. An empty answer leaves the buffer blank, which trims to an empty text.
  for (const Case c : {Case{"ABC\n", "ABC"}, Case{"  12.5  ", "  12.5"}, Case{"ABC\r\n", "ABC\r"},
                       Case{"one\ntwo\n", "one"}, Case{"", ""}}) {
    lib.scriptReply(c.written);
    EXPECT_EQ(SendCommand(u, "CAL:LOCK?").text, c.reply) << '"' << c.written << '"';
  }
}

TEST_F(UnitCommandTest, ReadRestartsFromBlankBufferAfterAnEarlierReply) {
  lib.scriptReply("LONG-REPLY-TEXT\n");
  SendCommand(u, "DIAG:IDN?");
  lib.scriptReply("1\n");
  const Reply reply = SendCommand(u, "CAL:LOCK?");
  // The recorded argument is the buffer as it went into the read; leftovers of the longer first
  // reply would show up here.
  EXPECT_EQ(lib.calls().back().args[2], std::string(100, ' '));
  EXPECT_EQ(reply.text, "1");
}

TEST_F(UnitCommandTest, CommandWithoutQuestionMarkIsOnlyWritten) {
  const Reply reply = SendCommand(u, "CAL:LOCK 0");
  EXPECT_TRUE(reply.ok());
  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"device_write(7, 8, CAL:LOCK 0\n)"});
  EXPECT_EQ(reply.text, "");
  EXPECT_TRUE(u.traffic.sinceTick);
}

TEST_F(UnitCommandTest, AQueryIsKnownByItsHeader) {
  struct Case {
    const char* command;
    bool query;
  };
  // The header ends at the first space. "A?B" is a query though the mark is not last, while in
  // "CAL:IDN ?" the mark belongs to the argument, and a read after it would wait for a reply to a
  // plain setting.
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
TEST_F(UnitCommandTest, EveryByteValueSurvivesAReadAndAWriteBack) {
  for (int value = 0; value <= 0xFF; ++value) {
    if (value == '\n') continue;  // ends the reply
    const std::string byte(1, static_cast<char>(value));
    // A fresh library drops the answers and writes of the previous value, so back() below can only
    // find this round's command.
    lib = FakeLibrary{};
    // The brackets keep the byte away from the ends, where a space (value 32) would be trimmed
    // off.
    lib.scriptReply("<" + byte + ">\n");
    const std::string reply = SendCommand(u, "CAL:IDN?").text;
    ASSERT_EQ(reply.size(), 3u) << value;
    // Where char is signed, 0xFC would compare as -4 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(reply.at(1)), value);
    SendCommand(u, "CAL:IDN " + reply);
    EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN <" + byte + ">") << value;
  }
  lib.scriptReply("Pr\374fplatz 3\n");
  EXPECT_EQ(SendCommand(u, "CAL:IDN?").text, "Pr\374fplatz 3");
}

TEST_F(UnitCommandTest, FailedWriteShowsTheCommandAndReadsNothing) {
  // The status is the low 16 bits of the result: 0x00010005 becomes 5.
  lib.script("device_write", 0x00010005);
  const Reply reply = SendCommand(u, "DIAG:IDN?");

  EXPECT_EQ(lib.calls().size(), 1u);
  EXPECT_EQ(reply.status, 5);
  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:IDN?");
  EXPECT_EQ(reply.errorLine, ui.error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(reply.text, "");
  EXPECT_FALSE(u.traffic.sinceTick);
}

TEST_F(UnitCommandTest, FailedReadKeepsTheRawBufferAndShowsTheCommand) {
  // On failure the buffer is neither trimmed nor cut: the 2 bytes written and 98 of the blanks
  // make up the full 100.
  lib.script("device_read", FakeLibrary::Answer{-1, "AB", {}});
  const Reply reply = SendCommand(u, "CAL:IDN?");

  EXPECT_EQ(reply.status, -1);
  // A minus sign takes the place of the space before the number: "Error-1" here, "Error 5" for the
  // positive status of a failed write.
  EXPECT_EQ(ui.error, "Device Read Error-1 CmdStr$= CAL:IDN?");
  EXPECT_EQ(reply.errorLine, ui.error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(reply.text, "AB" + std::string(98, ' '));
  EXPECT_TRUE(u.traffic.sinceTick);  // from the write
}

TEST_F(UnitCommandTest, SuccessHidesAnEarlierError) {
  lib.script("device_write", 3);
  SendCommand(u, "*SAV 0");
  ASSERT_TRUE(ui.errorShown);

  const Reply reply = SendCommand(u, "*SAV 0");
  EXPECT_FALSE(ui.errorShown);
  EXPECT_FALSE(u.display.errorShown());
  EXPECT_EQ(ui.error, "device Write Error 3 CmdStr$= *SAV 0");  // text stays
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.errorLine, "");
}

}  // namespace
