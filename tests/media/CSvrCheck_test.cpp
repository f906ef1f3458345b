/*
 * Tests the check that pings a list of servers and derives delay and loss from their replies.
 * CheckWkr sends one ping per task through the link, where RecordingLink keeps it; Answer turns a
 * kept ping into a reply and passes it to DealUdpData. The following CheckWkr computes the
 * statistics that GetSvrCheckState then reports. StepClock moves only when told to, so the
 * expected delays are exact.
 */
#include "media/CSvrCheck.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/IMediaLibLink.h"
#include "media/STRU_CL_MS_PING.h"
#include "media/StepClock.h"

namespace {

// Records what the check sends instead of putting it on the wire.
class RecordingLink : public IMediaLibLink {
 public:
  struct Sent {
    std::string payload;
    sockaddr_in to;
    bool needEcho;
    uint8_t flag;
  };
  // The room, user and session values all differ, so a mix-up between fields of the ping would
  // show.
  int32_t GetRoomId() override { return 11; }
  int64_t GetUserId() override { return 22; }
  int32_t GetSessionKey() override { return 33; }
  uint16_t GetBandWidth() override { return 150; }
  uint16_t GetRoundTripTime() override { return 0; }
  int SendCtrlDataToMcs(uint8_t, int16_t, const char*, int, bool, uint8_t) override { return 0; }
  int SendUdpCtrlData(const char* data, int length, const sockaddr_in& to, bool needEcho, uint8_t flag) override {
    sent.push_back({std::string(data, static_cast<size_t>(length)), to, needEcho, flag});
    return 1;
  }
  int SendRawData(const char*, int, const sockaddr_in&) override { return 0; }
  void SendLoginMsRQ(uint8_t, int16_t) override {}
  void SendRadioResRQ(uint8_t, int16_t, uint8_t, uint32_t) override {}
  std::vector<Sent> sent;
};

STRU_SVR_ADDR_INFO Task(int id, const char* address, uint16_t port) {
  STRU_SVR_ADDR_INFO task;
  task.serverId = id;
  std::strncpy(task.address, address, sizeof(task.address) - 1);
  task.port = port;
  return task;
}

// Sends the ping's server id and send time back unchanged, so the reply can be matched to its task
// and the round trip measured. The helper returns void because ASSERT_TRUE needs that.
void Answer(CSvrCheck& check, const RecordingLink::Sent& sent) {
  STRU_CL_MS_PING_RQ ping;
  ASSERT_TRUE(ping.UnPack(sent.payload.data(), static_cast<int>(sent.payload.size())));
  STRU_CL_MS_PING_RS reply;
  reply.serverId = ping.serverId;
  reply.sendTime = ping.sendTime;
  char buffer[64];
  const int n = reply.Pack(buffer, sizeof(buffer));
  EXPECT_TRUE(check.DealUdpData(STRU_CL_MS_PING_RS::kType, buffer, n));
}

TEST(CSvrCheck, PingsEachTaskAndReportsHalfTheRoundTrip) {
  mediatest::StepClock clock;
  RecordingLink link;
  CSvrCheck check(&link);
  // Without tasks there is nothing to ping and the result is false.
  EXPECT_FALSE(check.CheckWkr());
  check.AddSvrCheckTask(Task(5, "10.1.2.3", 4000));
  check.AddSvrCheckTask(Task(6, "10.1.2.4", 4001));
  // The 7 is a marker: while the state is 0, the delay must be left as the caller set it.
  uint16_t delay = 7, loss = 7;
  EXPECT_EQ(check.GetSvrCheckState(5, delay, loss), 0);
  EXPECT_EQ(delay, 7);

  ASSERT_TRUE(check.CheckWkr());
  ASSERT_EQ(link.sent.size(), 2u);
  const auto& first = link.sent[0];
  EXPECT_FALSE(first.needEcho);
  EXPECT_EQ(first.flag, 1);
  EXPECT_EQ(ntohs(first.to.sin_port), 4000);
  EXPECT_EQ(first.to.sin_addr.s_addr, inet_addr("10.1.2.3"));
  STRU_CL_MS_PING_RQ ping;
  ASSERT_TRUE(ping.UnPack(first.payload.data(), static_cast<int>(first.payload.size())));
  EXPECT_EQ(ping.serverId, 5);
  EXPECT_EQ(ping.roomId, 11);
  EXPECT_EQ(ping.userId, 22);
  EXPECT_EQ(ping.sessionKey, 33);
  EXPECT_EQ(ping.sendTime, clock.Tick());

  // The reply comes 80 ms after the ping, so the delay reported below is 40, half the round trip.
  // The later step of 3000 ms must not count towards it.
  clock.Advance(80);
  Answer(check, link.sent[0]);
  clock.Advance(3000);
  ASSERT_TRUE(check.CheckWkr());  // the statistics are computed before each new request
  EXPECT_EQ(check.GetSvrCheckState(5, delay, loss), 1);
  EXPECT_EQ(delay, 40);
  EXPECT_EQ(loss, 0);
  // Server 6 was pinged but never answered, so it still has no result to report.
  EXPECT_EQ(check.GetSvrCheckState(6, delay, loss), 0);
}

TEST(CSvrCheck, ChangedAddressResetsStatisticsAndDeleteZeroClearsAll) {
  mediatest::StepClock clock;
  RecordingLink link;
  CSvrCheck check(&link);
  check.AddSvrCheckTask(Task(5, "10.1.2.3", 4000));
  check.CheckWkr();
  clock.Advance(10);
  // One task and one CheckWkr so far, so the last entry is the only ping.
  Answer(check, link.sent.back());
  check.CheckWkr();
  uint16_t delay = 0, loss = 0;
  ASSERT_EQ(check.GetSvrCheckState(5, delay, loss), 1);
  check.AddSvrCheckTask(Task(5, "10.1.2.3", 4000));  // unchanged: kept
  EXPECT_EQ(check.GetSvrCheckState(5, delay, loss), 1);
  check.AddSvrCheckTask(Task(5, "10.1.2.3", 4002));  // new port: reset
  EXPECT_EQ(check.GetSvrCheckState(5, delay, loss), 0);
  // Id 0 removes every task, after which CheckWkr again finds nothing to do.
  check.DelSvrCheckTask(0);
  EXPECT_FALSE(check.CheckWkr());
}

TEST(CSvrCheck, TakesOnlyPingRepliesAndSurvivesBadOnes) {
  RecordingLink link;
  CSvrCheck check(&link);
  const char shortReply[] = {81, 0, 1};
  // The result tells whether the type belongs to the check, not whether the content was usable:
  // three bytes of type 81 are taken although they are too short for a reply, while type 33 is not
  // taken.
  EXPECT_TRUE(check.DealUdpData(81, shortReply, sizeof(shortReply)));
  EXPECT_FALSE(check.DealUdpData(33, shortReply, sizeof(shortReply)));
}

}  // namespace
