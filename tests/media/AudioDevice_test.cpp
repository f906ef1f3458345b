/*
 * Drives the audio devices through open, start, pull and close without needing sound hardware. A
 * device calls back into a lambda that fills its buffers, and the tests then check the buffers,
 * the cycle count or the written file. The devices that run their own thread are timed by a
 * simulated clock: wait until the thread sleeps, advance, let the clock run free, then stop or
 * close.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "media/NullAudioDevice.h"
#include "media/SdlAudioDevice.h"
#include "media/SimClock.h"
#include "media/ThreadedAudioDevice.h"
#include "media/WavFileAudioDevice.h"
#include "support/TestSupport.h"

using namespace mediatest;

namespace {

// Writes a ramp of 16-bit samples that continues from cycle to cycle.
struct Ramp {
  // Lives across calls, and the lambdas hold the Ramp by reference, so a cycle that is lost or
  // repeated shows up as a wrong value later in the stream.
  int16_t next = 0;
  void operator()(void* const* buffers, int count, unsigned frames, int channels) {
    ASSERT_EQ(count, 1);
    auto* s = static_cast<int16_t*>(buffers[0]);
    for (unsigned i = 0; i < frames * static_cast<unsigned>(channels); ++i) s[i] = next++;
  }
};

}  // namespace

TEST(NullAudioDevice, PullsByHandInTheOpenedLayout) {
  NullAudioDevice device;
  Ramp ramp;
  AudioFormat bad;
  bad.bytesPerSample = 3;
  EXPECT_FALSE(device.Open(bad, [](void* const*, int, unsigned) {}));
  ASSERT_TRUE(device.Open(AudioFormat{}, [&](void* const* b, int n, unsigned f) { ramp(b, n, f, 2); }));
  EXPECT_FALSE(device.Pull()) << "not started";
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.Pull(4));
  ASSERT_EQ(device.Buffer(0).size(), 16u);  // 4 frames x 2 channels x 2 bytes
  int16_t last;
  // Byte 14 starts the last of the eight 16-bit samples, index 14 / 2 = 7, so a ramp from 0 holds
  // 7 there.
  std::memcpy(&last, device.Buffer(0).data() + 14, 2);
  EXPECT_EQ(last, 7);

  // Planar float: one buffer per channel.
  NullAudioDevice planar;
  AudioFormat f;
  f.interleaved = false;
  f.bytesPerSample = 4;
  int calls = 0;
  ASSERT_TRUE(planar.Open(f, [&](void* const*, int n, unsigned frames) {
    EXPECT_EQ(n, 2);
    EXPECT_EQ(frames, 1024u);
    ++calls;
  }));
  planar.Start();
  planar.Pull();
  EXPECT_EQ(calls, 1);
  // One channel of 1024 frames at 4 bytes a sample: 1024 x 4 = 4096.
  EXPECT_EQ(planar.Buffer(1).size(), 4096u);
}

TEST(ThreadedAudioDevice, PullsAtTheRateOfItsFormat) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  ThreadedAudioDevice device(480);  // 10 ms at 48 kHz
  int calls = 0;
  ASSERT_TRUE(device.Open(AudioFormat{}, [&](void* const*, int, unsigned) { ++calls; }));
  ASSERT_TRUE(device.Start());
  clock.WaitForSleepers(1);
  clock.Advance(95);
  clock.RunFree();  // the thread leaves its sleep and sees the stop
  device.Stop();
  EXPECT_EQ(device.Cycles(), 10u);  // at 0, 10, ..., 90 ms
  EXPECT_EQ(calls, 10);
}

TEST(WavFileAudioDevice, WritesWhatItPullsAsAWaveFile) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  testsupport::TempDir dir;
  const auto path = dir.path() / "out.wav";
  Ramp ramp;
  {
    WavFileAudioDevice device(path, 480);
    AudioFormat planar;
    planar.interleaved = false;
    EXPECT_FALSE(device.Open(planar, [](void* const*, int, unsigned) {}));
    ASSERT_TRUE(device.Open(AudioFormat{}, [&](void* const* b, int n, unsigned f) { ramp(b, n, f, 2); }));
    ASSERT_TRUE(device.Start());
    clock.WaitForSleepers(1);
    clock.Advance(45);
    clock.RunFree();
    device.Close();
    // Cycles at 0, 10, 20, 30 and 40 ms, each of 480 frames x 2 channels x 2 bytes: 9600 bytes,
    // the 2400 frames that the script reports below.
    EXPECT_EQ(device.DataBytes(), 5u * 480 * 4);
  }
  const auto info = testsupport::runPython("media/wav_info.py", {path.string()});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_EQ(info.out, "2 2 48000 2400\n");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Skips the 44-byte header and 4799 samples of 2 bytes, landing on the last of the 2400 x 2 =
  // 4800.
  std::fseek(f, 44 + 2 * 4799, SEEK_SET);
  int16_t last = 0;
  ASSERT_EQ(std::fread(&last, 2, 1, f), 1u);
  std::fclose(f);
  EXPECT_EQ(last, 4799) << "the samples are the ramp, in order";
}

TEST(SdlAudioDevice, OpensAndClosesOnSdlsSilentDriver) {
  // SDL reads this variable when its audio subsystem starts, so it must be set before the device
  // opens.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice device;
  AudioFormat planar;
  planar.interleaved = false;
  EXPECT_FALSE(device.Open(planar, [](void* const*, int, unsigned) {}));
  ASSERT_TRUE(device.Open(AudioFormat{}, [](void* const*, int, unsigned) {}));
  EXPECT_TRUE(device.Start());
  device.Stop();
  device.Close();
  EXPECT_FALSE(device.Start()) << "closed";
}
