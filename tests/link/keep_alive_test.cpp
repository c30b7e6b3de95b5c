#include "UpdaterFixture.h"
#include "link/KeepAlive.h"

#include <string>
#include <vector>

namespace {

using KeepAliveTest = UpdaterFixture;

TEST_F(KeepAliveTest, IdleLinkIsProbedOnlyAtTheTickAfterAWholeQuietInterval) {
  rec.budlink = 4;
  rec.MsgSentFlg = 1;

  KeepAliveTick(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(rec.MsgSentFlg, 0);

  KeepAliveTick(u);
  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"queryBusStatus(4, 1, 0)"});
  EXPECT_EQ(rec.MsgSentFlg, 0);
  EXPECT_FALSE(rec.MsgSentFlg.isEmpty());
}

TEST_F(KeepAliveTest, NoLinkNoProbe) {
  ASSERT_TRUE(rec.MsgSentFlg.isEmpty());
  KeepAliveTick(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(rec.MsgSentFlg, 0);
  EXPECT_FALSE(rec.MsgSentFlg.isEmpty());
}

TEST_F(KeepAliveTest, FailedProbeOnlyChangesEr) {
  rec.budlink = 4;
  lib.script("queryBusStatus", 0x00020011);
  KeepAliveTick(u);
  EXPECT_EQ(rec.Er, 17);
  EXPECT_EQ(rec.budlink, 4);
  EXPECT_TRUE(ui.events.empty());
}

}  // namespace
