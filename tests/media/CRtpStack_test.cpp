/*
 * Drives the receive side of the RTP stack through its public calls: an endpoint is added, receive
 * channels are created on it, and hand-built datagrams are inserted under a channel's id. Most
 * tests take an opened stack from StackRig, whose clock the test controls. In the endpoint,
 * channel and insert calls a result of 0 is a refusal. The last test adds real threads and a media
 * hook that blocks, to check that removing an endpoint waits for a pull that is under way.
 */
#include "media/CRtpStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "StackRig.h"
#include "media/CAudioRenderDevice.h"
#include "media/CVideoRenderDevice.h"
#include "media/IMediaProcess.h"

using namespace mediatest;

namespace {

// Gives 0 for a refused datagram, 1 for one taken, and 2 for one taken that opens a gap in the
// sequence numbers.
int insert(IRtpStackV2& stack, const std::vector<uint8_t>& d) {
  return stack.InsertRtpFrame(reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()));
}

}  // namespace

TEST(CRtpStack, FactoryRefusesANullOut) { EXPECT_EQ(CreateRtpStackV2(nullptr, nullptr), -2); }

TEST(CRtpStack, EndpointsOnlyWhileOpened) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CRtpStackV2* stack = nullptr;
  ASSERT_EQ(CreateRtpStackV2(nullptr, &stack), 1);
  // The stack exists but has not been opened, so even a new endpoint is refused.
  EXPECT_EQ(stack->AddEndpoint(5), 0);
  ReleaseRtpStackV2(&stack);
  EXPECT_EQ(stack, nullptr);

  StackRig rig;
  ASSERT_TRUE(rig.opened);
  EXPECT_EQ(rig.stack->AddEndpoint(5), 1);
  EXPECT_EQ(rig.stack->AddEndpoint(5), 0);
  unsigned cap = 0;
  rig.stack->GetLocalCapability(cap);
  EXPECT_EQ(cap, 492830911u);
}

TEST(CRtpStack, ChannelCreationNeedsAnEndpointAndAFreeChannelId) {
  StackRig rig;
  auto& s = *rig.stack;
  CChannelConfig a = audioConfig();
  EXPECT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 0) << "no endpoint";
  ASSERT_EQ(s.AddEndpoint(5), 1);
  ASSERT_EQ(s.AddEndpoint(6), 1);
  EXPECT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 1);
  EXPECT_EQ(s.CreateRecvChannel(6, 0, 100, &a), 0) << "id used by another endpoint";
  EXPECT_EQ(s.GetRecvChannelID(5, 0), 100u);
  // 0 stands for no channel: endpoint 5 has one on device 0 but none on device 1.
  EXPECT_EQ(s.GetRecvChannelID(5, 1), 0u);
}

TEST(CRtpStack, RefusesControlAndLossReportTypes) {
  StackRig rig;
  auto& s = *rig.stack;
  ASSERT_EQ(s.AddEndpoint(5), 1);
  CChannelConfig a = audioConfig();
  ASSERT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 1);
  struct Case {
    uint8_t pt;
    int expected;
  };
  uint16_t seq = 1;
  // The sequence number moves on for refused datagrams too. The four refused types use up 1 to 4,
  // so 99 arrives as 5 and 97 as 6; these two are consecutive, and neither result becomes 2 for a
  // gap.
  for (const Case& c : std::vector<Case>{{100, 0}, {103, 0}, {104, 0}, {127, 0}, {99, 1}, {97, 1}}) {
    EXPECT_EQ(insert(s, makeDatagram(c.pt, false, seq++, 1000, 100, std::nullopt, {1, 2})), c.expected)
        << "type " << int(c.pt);
  }
  EXPECT_EQ(insert(s, makeDatagram(97, false, seq++, 1000, 101, std::nullopt, {1})), 0) << "unknown channel";
  // A header longer than the datagram (extension length 40 with 4 bytes behind it).
  auto bad = makeDatagram(97, false, seq++, 1000, 100, int16_t{1}, {0, 0, 0, 0});
  // Byte 14 starts the extension's length field, after 12 bytes of fixed header and 2 bytes of
  // extension id.
  bad[14] = 40;
  EXPECT_EQ(insert(s, bad), 0);
  EXPECT_EQ(s.InsertRtpFrame(nullptr, 20), 0);
}

TEST(CRtpStack, InsertTellsWhenPacketsGoMissingUntilALossCheckFindsThemBack) {
  StackRig rig;
  auto& s = *rig.stack;
  ASSERT_EQ(s.AddEndpoint(5), 1);
  CChannelConfig a = audioConfig();
  ASSERT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 1);
  auto packet = [](uint16_t seq) { return makeDatagram(97, false, seq, 1000 + 40 * seq, 100, std::nullopt, {1}); };
  EXPECT_EQ(insert(s, packet(1)), 1);
  EXPECT_EQ(insert(s, packet(2)), 1);
  EXPECT_FALSE(s.HasMissingPackets(100));
  // Only the packet that opens the gap gives 2. The jump from 2 to 5 does so, while 3 gives 1
  // below although 4 is still missing.
  EXPECT_EQ(insert(s, packet(5)), 2) << "3 and 4 are missing";
  EXPECT_TRUE(s.HasMissingPackets(100));
  EXPECT_EQ(insert(s, packet(3)), 1);
  unsigned short seqs[8];
  unsigned short ages[8];
  s.CheckPackLost(100, seqs, ages, 8, 180, 300);
  EXPECT_TRUE(s.HasMissingPackets(100)) << "4 is still missing";
  EXPECT_EQ(insert(s, packet(4)), 1);
  // Packet 4 closes the gap, and a loss check runs before the state is read again, because that is
  // where late packets are matched against the missing ones.
  s.CheckPackLost(100, seqs, ages, 8, 180, 300);
  EXPECT_FALSE(s.HasMissingPackets(100));
  EXPECT_FALSE(s.HasMissingPackets(101)) << "no such channel";
}

TEST(CRtpStack, RemovingAnEndpointTakesItsChannelsOutOfTheDevices) {
  StackRig rig;
  auto& s = *rig.stack;
  ASSERT_EQ(s.AddEndpoint(5), 1);
  CChannelConfig a = audioConfig();
  CChannelConfig v = videoConfig();
  ASSERT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 1);
  ASSERT_EQ(s.CreateRecvChannel(5, 1, 101, &v), 1);
  // Device 0 plays audio and device 1 video. Both pointers are used again after the removal, which
  // takes out the channels but leaves the devices in place.
  CRenderDevice* audio = s.Stack().PlayDevice(0);
  CRenderDevice* video = s.Stack().PlayDevice(1);
  ASSERT_NE(audio->GetRecvChannel(100), nullptr);
  ASSERT_NE(video->GetRecvChannel(101), nullptr);
  EXPECT_EQ(s.RemoveEndPoint(5), 1);
  EXPECT_EQ(audio->GetRecvChannel(100), nullptr);
  EXPECT_EQ(video->GetRecvChannel(101), nullptr);
  EXPECT_EQ(insert(s, makeDatagram(97, false, 1, 1000, 100, std::nullopt, {1})), 0);
  EXPECT_EQ(s.RemoveEndPoint(5), 0);
}

TEST(CRtpStack, JitterCommandSetsEveryChannel) {
  StackRig rig;
  auto& s = *rig.stack;
  ASSERT_EQ(s.AddEndpoint(5), 1);
  CChannelConfig a = audioConfig();
  CChannelConfig v = videoConfig();
  ASSERT_EQ(s.CreateRecvChannel(5, 0, 100, &a), 1);
  ASSERT_EQ(s.CreateRecvChannel(5, 1, 101, &v), 1);
  auto* audio = s.Stack().PlayDevice(0)->GetRecvChannel(100);
  auto* video = s.Stack().PlayDevice(1)->GetRecvChannel(101);
  // The command returns 0 in each case here, so only the delay shows its effect. Value 0 leaves
  // the configured 120 alone, 480 reaches both channels, and command 1 with 900 changes nothing.
  EXPECT_EQ(s.RtpStackCmd(3, 0, 0), 0);
  EXPECT_EQ(audio->CurrentJitterDelay(), 120);
  EXPECT_EQ(s.RtpStackCmd(3, 0, 480), 0);
  EXPECT_EQ(audio->CurrentJitterDelay(), 480);
  EXPECT_EQ(video->CurrentJitterDelay(), 480);
  EXPECT_EQ(s.RtpStackCmd(1, 0, 900), 0);
  EXPECT_EQ(audio->CurrentJitterDelay(), 480);
}

TEST(CRtpStack, CloseRemovesEverythingAndOpenStartsAfresh) {
  StackRig rig;
  auto& s = *rig.stack;
  CChannelConfig a = audioConfig();
  for (long long id = 1; id <= 3; ++id) {
    ASSERT_EQ(s.AddEndpoint(id), 1);
    ASSERT_EQ(s.CreateRecvChannel(id, 0, static_cast<unsigned>(id * 10), &a), 1);
  }
  rig.clock.RunFree();  // let the device threads see the stop
  s.Close();
  EXPECT_FALSE(s.IsOpened());
  EXPECT_EQ(s.Stack().PlayDevice(0), nullptr);
  EXPECT_EQ(s.Stack().PlayDevice(1), nullptr);
  EXPECT_EQ(s.GetRecvChannelID(1, 0), 0u);
  ASSERT_EQ(s.Open(), 1);
  EXPECT_NE(s.Stack().PlayDevice(0), nullptr);
  // A duplicate id would give 0, so 1 proves that the endpoint list was emptied.
  EXPECT_EQ(s.AddEndpoint(1), 1) << "the old endpoints are gone";
}

TEST(CRtpStack, ControlPacketsPackAndUnpack) {
  StackRig rig;
  auto& s = *rig.stack;
  const char data[] = "hello";
  char out[64];
  int outLength = 16;
  // The length goes in as the room available and comes out as the size written. Five bytes of data
  // need 17 with the 12-byte RTP header, so 16 is one short.
  EXPECT_EQ(s.PackUserData(data, 5, out, outLength), 0) << "no room";
  outLength = sizeof out;
  ASSERT_EQ(s.PackUserData(data, 5, out, outLength), 1);
  EXPECT_EQ(outLength, 17);
  // The second header byte holds the marker bit and the payload type: marker clear, type 103,
  // which InsertRtpFrame refuses as media.
  EXPECT_EQ(static_cast<uint8_t>(out[1]), 103);
  char back[16];
  int backLength = sizeof back;
  ASSERT_EQ(s.UnPackUserData(out, outLength, back, backLength), 1);
  EXPECT_EQ(std::string(back, static_cast<size_t>(backLength)), "hello");
}

namespace {

// Holds the video device's pull inside the media hook until the test lets it go.
struct BlockingHook : IMediaProcess {
  // The wait gives up the mutex, so the test can take it to set go. The removed flag is read after
  // waking but still inside the pull; finding it set would mean RemoveEndPoint had returned too
  // early.
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame*, unsigned, int, unsigned*) override {
    std::unique_lock<std::mutex> lock(mutex);
    if (entered) return;  // only the first frame blocks
    entered = true;
    cond.notify_all();
    cond.wait(lock, [&] { return go; });
    removedDuringPull = removed.load();
  }
  std::mutex mutex;
  std::condition_variable cond;
  bool entered = false;
  bool go = false;
  bool removedDuringPull = false;
  // Atomic because the remover thread sets it without holding the mutex that guards the other
  // flags.
  std::atomic<bool> removed{false};
};

}  // namespace

TEST(CRtpStack, RemovingASpeakerWaitsForThePullInProgress) {
  StackRig rig;
  auto& s = *rig.stack;
  ASSERT_EQ(s.AddEndpoint(5), 1);
  BlockingHook hook;
  CChannelConfig v = videoConfig();
  v.mediaHook = &hook;
  ASSERT_EQ(s.CreateRecvChannel(5, 1, 101, &v), 1);
  PacketiseOptions o;
  // The SSRC has to equal the channel id, since datagrams are matched to channels by it.
  o.ssrc = 101;
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  for (const auto& p : packetiseVideo({units[0], units[1]}, o)) insert(s, p.bytes);

  // The clock is moved on a thread of its own, which leaves this one free to release the hook.
  std::thread clock([&] { rig.advance(200); });  // the video thread decodes frame 0 and blocks
  {
    std::unique_lock<std::mutex> lock(hook.mutex);
    hook.cond.wait(lock, [&] { return hook.entered; });
  }
  std::atomic<bool> removing{false};
  std::thread remover([&] {
    // Raised before the call, because RemoveEndPoint should block until the hook is released.
    // Raised after it, the loop below would wait for the removal while the removal waited for go.
    removing = true;
    s.RemoveEndPoint(5);
    hook.removed = true;
  });
  while (!removing) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(hook.mutex);
    hook.go = true;
    hook.cond.notify_all();
  }
  remover.join();
  clock.join();
  EXPECT_FALSE(hook.removedDuringPull) << "the channel went away while it was being pulled";
  EXPECT_EQ(s.Stack().PlayDevice(1)->GetRecvChannel(101), nullptr);
}
