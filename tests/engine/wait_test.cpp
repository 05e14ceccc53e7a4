// Waiting for an answer.
#include <gtest/gtest.h>

#include "protocol/decoder.h"
#include "protocol/reply_wait.h"
#include "protocol/search.h"
#include "serial/channel.h"
#include "support/engine_fixture.h"

namespace {

// Each wait test starts with the port applied and the line silent, so only injected bytes can
// answer.
class Wait : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    open();
    link.disconnect();
    ApplyPort();  // the port is open, nothing on the line
  }
};

TEST_F(Wait, UnderFiveMillisecondsReturnsAtOnceWithoutReading) {
  link.injectToHost({'K'});
  const int64_t before = link.nowUs();
  // Below 5 ms the wait returns timed out without reading and without advancing time; the K stays
  // queued for the 5 ms wait.
  EXPECT_EQ(WaitReply(4), WaitTimedOut);
  EXPECT_EQ(link.nowUs(), before);
  EXPECT_EQ(WaitReply(5), WaitAcknowledged);  // the K was still there
}

TEST_F(Wait, AckAndRefusalInOneReadGiveAckAndKeepTheRefusal) {
  link.injectToHost({'N', 'K'});
  // With N and K in one read the acknowledgement wins; RefusalReceived keeps the N, and the next
  // wait reports it.
  EXPECT_EQ(WaitReply(100), WaitAcknowledged);
  EXPECT_TRUE(RefusalReceived);
  EXPECT_EQ(WaitReply(100), WaitRefused);
}

TEST_F(Wait, AStopPressedBeforeTheWaitIsReportedByIt) {
  AbortRequested = true;
  EXPECT_EQ(WaitReply(2000), WaitAborted);
  // The wait reports an abort already pending and clears the flag.
  EXPECT_FALSE(AbortRequested);
}

TEST_F(Wait, TimesOutAtItsDeadlineProcessingMessagesEveryFiveMilliseconds) {
  const int64_t before = link.nowUs();
  const int rounds = link.messageRounds();
  EXPECT_EQ(WaitReply(2000), WaitTimedOut);
  // It times out exactly at its deadline; polling every 5 ms over 2000 ms gives at least 400
  // message rounds.
  EXPECT_EQ(link.nowUs() - before, 2'000'000);
  EXPECT_GE(link.messageRounds() - rounds, 400);
}

TEST_F(Wait, AnAnswerEndsTheWaitWhenItArrives) {
  link.at(link.nowUs() + 1'200, [this] { link.injectToHost({'K'}); });
  const int64_t before = link.nowUs();
  EXPECT_EQ(WaitReply(2000), WaitAcknowledged);
  // A K arriving at 1.2 ms is seen at the next 5 ms poll at the latest.
  EXPECT_LE(link.nowUs() - before, 5'000);
}

}  // namespace
