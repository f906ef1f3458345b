/*
 * Checks how receive channels are shared out over the render device's two mixers by sample format,
 * and when a mixer ticks. Mixers are driven in two ways: by calling ReadAndMixSound by hand, or by
 * the thread that OpenDevice starts. Both follow the simulated clock, so tick and sleep counts are
 * exact. The tests own the channels; the device and mixers get plain pointers.
 */
#include "media/CAudioRenderDevice.h"

#include <gtest/gtest.h>

#include <memory>

#include "ChannelConfigs.h"
#include "media/CRecvChannel.h"
#include "media/SimClock.h"

using namespace mediatest;

namespace {

// Builds a created channel with the given id and output format. A failed creation is reported by
// EXPECT, but the channel is returned all the same.
std::unique_ptr<CRecvChannel> channel(unsigned id, uint32_t rate, uint16_t channels) {
  auto ch = std::make_unique<CRecvChannel>(1, nullptr);
  ch->SetChannelID(id);
  CChannelConfig c = audioConfig(120, 480, rate, channels);
  EXPECT_EQ(ch->CreateChannel(0, &c), 1);
  return ch;
}

}  // namespace

TEST(CAudioRenderDevice, EachMixerTakesOneFormat) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioRenderDevice device;
  auto a = channel(1, 48000, 2);
  auto b = channel(2, 24000, 1);
  auto c = channel(3, 16000, 1);
  auto d = channel(4, 48000, 2);
  EXPECT_TRUE(device.AddRecvChannel(a.get()));
  EXPECT_TRUE(device.AddRecvChannel(b.get()));
  EXPECT_FALSE(device.AddRecvChannel(c.get())) << "a third format has no mixer";
  EXPECT_TRUE(device.AddRecvChannel(d.get()));
  EXPECT_TRUE(device.AddRecvChannel(a.get())) << "the same channel again";
  // Channels a and d share the 48 kHz stereo mixer; adding a twice succeeds without a second
  // entry.
  EXPECT_EQ(device.Mixer(0).EntryCount(), 2);
  EXPECT_EQ(device.Mixer(1).EntryCount(), 1);
  EXPECT_EQ(device.Mixer(1).SampleRate(), 24000u);
  EXPECT_EQ(device.GetRecvChannel(2), b.get());
  EXPECT_EQ(device.GetRecvChannel(3), nullptr);

  // Once its last channel goes, a mixer takes a new format.
  EXPECT_EQ(device.RemoveRecvChannel(2), b.get());
  EXPECT_FALSE(device.Mixer(1).Sink().IsOpened());
  EXPECT_TRUE(device.AddRecvChannel(c.get()));
  EXPECT_EQ(device.Mixer(1).SampleRate(), 16000u);
  EXPECT_EQ(device.RemoveRecvChannel(99), nullptr);
}

TEST(CAudioRenderDevice, FormatWhoseBlockExceedsTheMixerIsRefused) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioMixer mixer;
  // 96000 x 0.02 = 1920 frames, x 2 channels x 2 bytes = 7680. The 48 kHz block below is half
  // that.
  auto big = channel(1, 96000, 2);  // 7680 bytes per 20 ms
  EXPECT_FALSE(mixer.AddRecvChannel(big.get()));
  auto fits = channel(2, 48000, 2);  // 3840 bytes
  EXPECT_TRUE(mixer.AddRecvChannel(fits.get()));
}

TEST(CAudioRenderDevice, MixerTicksEveryTwentyMilliseconds) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioMixer mixer;
  mixer.OpenDevice();
  for (int t = 0; t <= 1000; t += 5) {
    mixer.ReadAndMixSound();
    clock.Advance(5);
  }
  // The 201 calls come every 5 ms, but only those on a multiple of 20 ms tick: 1000 / 20 + 1 = 51.
  EXPECT_EQ(mixer.TickCount(), 51u);  // at 0, 20, ..., 1000 ms
}

TEST(CAudioRenderDevice, MixerAnswersWhenItsNextTickIsDue) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioMixer mixer;
  mixer.OpenDevice();
  EXPECT_EQ(mixer.ReadAndMixSound(), 1'700'000'000'020);  // ticked at 0
  clock.Advance(7);
  EXPECT_EQ(mixer.ReadAndMixSound(), 1'700'000'000'020);  // nothing due yet
  clock.Advance(50);
  // The clock stands at 57 ms, so the ticks of 20 and 40 are both due. A call runs one of them and
  // answers the time of the next, even when that time has already passed.
  EXPECT_EQ(mixer.ReadAndMixSound(), 1'700'000'000'040);  // the tick of 20, late
  EXPECT_EQ(mixer.ReadAndMixSound(), 1'700'000'000'060);  // and at once the one of 40 behind it
  EXPECT_EQ(mixer.TickCount(), 3u);
}

TEST(CAudioRenderDevice, ThreadSleepsFromTickToTick) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioRenderDevice device;
  ASSERT_TRUE(device.OpenDevice(0));
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // Taken as a baseline after the tick at 0 ms, when the thread is already in its first sleep. The
  // 50 ticks from 20 to 1000 ms are each followed by one more sleep.
  const int asleep = clock.SleepCount();
  ASSERT_TRUE(clock.Advance(19));
  EXPECT_EQ(clock.SleepCount(), asleep) << "woke before the next tick";
  ASSERT_TRUE(clock.Advance(1000 - 19));
  EXPECT_EQ(device.Mixer(0).TickCount(), 51u);
  EXPECT_EQ(clock.SleepCount() - asleep, 50) << "one sleep per tick";
  clock.RunFree();
  device.CloseDevice();
}

TEST(CAudioRenderDevice, ThreadWakesAndClosesWithoutChannels) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  CAudioRenderDevice device;
  ASSERT_TRUE(device.OpenDevice(0));
  clock.WaitForSleepers(1);
  clock.Advance(100);
  EXPECT_EQ(device.Mixer(0).TickCount(), 6u);  // at 0, 20, 40, ..., 100 ms
  // Lets the sleeping thread go on, as the simulated time no longer moves by itself; otherwise
  // CloseDevice could wait for a thread that never wakes.
  clock.RunFree();
  device.CloseDevice();
  EXPECT_EQ(device.Running(), 0);
}
