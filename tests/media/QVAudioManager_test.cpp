// The audio output: five buses, the device's format, the conversion to the device's sample
// width and layout, and render slices that never overrun the scratch buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PlayoutTestKit.h"
#include "media/AudioSampleConvert.h"
#include "media/QVAudioManager_Cocoa_Impl.h"

using namespace mediatest;

namespace {

// A source that writes a fixed pattern per channel and records each call's frame count.
class PatternSource : public IQVAudioManager_DataSource {
 public:
  explicit PatternSource(std::vector<float> perChannel) : perChannel_(std::move(perChannel)) {}
  void SetAudioBusNumber(int bus) override { bus_ = bus; }
  int GetAudioBusNumber() override { return bus_; }
  unsigned AudioCallbackFillData(float* buffer, unsigned frames, unsigned channels, unsigned bytes) override {
    calls.push_back(frames);
    // The output is interleaved, and the modulo repeats a short pattern, so a single value feeds
    // both channels of a stereo device.
    for (unsigned f = 0; f < frames; ++f)
      for (unsigned c = 0; c < channels; ++c) buffer[f * channels + c] = perChannel_[c % perChannel_.size()];
    return frames * channels * bytes;
  }
  // One entry per call, so the tests can see how a device pull was cut up and whether the source
  // was asked at all.
  std::vector<unsigned> calls;

 private:
  // Private, so a plain delete or an object on the stack does not compile; tests hold the source
  // through QVRef.
  ~PatternSource() override = default;
  std::vector<float> perChannel_;
  // -1 stands for no bus; the tests expect to read it again after a detach.
  int bus_ = -1;
};

QVRef<PatternSource> Source(std::vector<float> v = {0.25f}) {
  return QVRef<PatternSource>::Adopt(new PatternSource(std::move(v)));
}

template <class T>
std::vector<T> Samples(const std::vector<uint8_t>& bytes) {
  // Whole samples only: the division drops trailing bytes that do not fill one. Copying instead of
  // casting the pointer avoids alignment and aliasing trouble.
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

}  // namespace

TEST(AudioSampleConvert, SixteenBitScalesTruncatesAndClamps) {
  const float in[] = {1.0f, -1.0f, 0.5f, -0.5f, 0.0f, 1.7f, -3.0f};
  int16_t out[7] = {};
  void* buffers[] = {out};
  audioconvert::WriteSlice(in, 7, 1, buffers, 1, 2, 0);
  // The scale is 32767 on both sides, so -32768 is not produced even for -3.0. Half scale is
  // 16383.5, cut towards zero to 16383 and -16383 rather than rounded or floored.
  const int16_t want[] = {32767, -32767, 16383, -16383, 0, 32767, -32767};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], want[i]) << "sample " << in[i];
}

TEST(AudioSampleConvert, ChannelsStrideIntoInterleavedAndPlanarBuffers) {
  const float in[] = {0.1f, -0.2f, 0.3f, -0.4f};  // two stereo frames: L R L R
  for (int bytes : {2, 4}) {
    SCOPED_TRACE(bytes);
    // Room for four stereo frames, filled with a marker byte so that a write outside the target
    // frames can be noticed. Starting at frame 1, the two frames land in samples 2 to 5.
    std::vector<uint8_t> inter(8 * static_cast<size_t>(bytes), 0xEE);
    void* one[] = {inter.data()};
    audioconvert::WriteSlice(in, 2, 2, one, 1, bytes, 1);  // at frame 1: frames 1 and 2
    std::vector<uint8_t> l(3 * static_cast<size_t>(bytes), 0xEE), r(3 * static_cast<size_t>(bytes), 0xEE);
    void* two[] = {l.data(), r.data()};
    // The offset counts frames, not samples, so in the planar buffers the same call fills indexes
    // 1 and 2 of each channel.
    audioconvert::WriteSlice(in, 2, 2, two, 2, bytes, 1);
    // Reads either width back as a float. Truncation to 16 bits loses less than 1 / 32767, about
    // 0.00003, which fits the 0.0001 tolerance below.
    auto value = [&](const std::vector<uint8_t>& b, size_t i) -> float {
      if (bytes == 2) return static_cast<float>(Samples<int16_t>(b)[i]) / 32767.0f;
      return Samples<float>(b)[i];
    };
    EXPECT_NEAR(value(inter, 2), 0.1f, 1e-4);
    EXPECT_NEAR(value(inter, 3), -0.2f, 1e-4);
    EXPECT_NEAR(value(inter, 4), 0.3f, 1e-4);
    EXPECT_NEAR(value(inter, 5), -0.4f, 1e-4);
    EXPECT_EQ(inter[0], 0xEE) << "frame 0 untouched";
    EXPECT_NEAR(value(l, 1), 0.1f, 1e-4);
    EXPECT_NEAR(value(l, 2), 0.3f, 1e-4);
    EXPECT_NEAR(value(r, 1), -0.2f, 1e-4) << "the right buffer holds the right channel";
    EXPECT_NEAR(value(r, 2), -0.4f, 1e-4);
  }
}

TEST(QVAudioManager, FiveBusesReuseTheFreedOneAndRefuseASixth) {
  auto device = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output(device, AudioFormat{48000, 2, 2, true});
  QVAudioManager* manager = QVAudioManager::audioManager();
  EXPECT_EQ(manager, QVAudioManager::audioManager()) << "one process-wide manager";
  std::vector<QVRef<PatternSource>> sources;
  for (int i = 0; i < 6; ++i) sources.push_back(Source());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(manager->AddDataSource(sources[static_cast<size_t>(i)].get()));
    EXPECT_EQ(sources[static_cast<size_t>(i)]->GetAudioBusNumber(), i);
  }
  // The refused source must keep its bus number of -1, so a failed attach leaves no trace on it.
  EXPECT_FALSE(manager->AddDataSource(sources[5].get()));
  EXPECT_EQ(sources[5]->GetAudioBusNumber(), -1);
  ASSERT_TRUE(manager->PausePlayWithDataSource(sources[2].get()));
  EXPECT_EQ(sources[2]->GetAudioBusNumber(), -1);
  EXPECT_FALSE(manager->PausePlayWithDataSource(sources[2].get())) << "detached already";
  // Bus 2 is the only free one now, so the source refused before has to get exactly that number.
  ASSERT_TRUE(manager->AddDataSource(sources[5].get()));
  EXPECT_EQ(sources[5]->GetAudioBusNumber(), 2);
  EXPECT_FALSE(manager->AddDataSource(nullptr));

  // Volume: refused for a detached source, which reads 0.5.
  EXPECT_FALSE(manager->SetMixerBusVolumeWithDatasource(sources[2].get(), 0.3f));
  EXPECT_FLOAT_EQ(manager->GetMixerBusVolumeWithDataSource(sources[2].get()), 0.5f);
  EXPECT_FLOAT_EQ(manager->GetMixerBusVolumeWithDataSource(nullptr), 0.5f);
  EXPECT_TRUE(manager->SetMixerBusVolumeWithDatasource(sources[5].get(), 0.25f));
  EXPECT_FLOAT_EQ(manager->GetMixerBusVolumeWithDataSource(sources[5].get()), 0.25f);
  // Source 2 is detached already and its call just returns false, which does not matter here.
  for (auto& s : sources) manager->PausePlayWithDataSource(s.get());
}

TEST(QVAudioManager, PausedOutputPlaysSilenceWithoutAskingTheSource) {
  auto device = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output(device, AudioFormat{48000, 2, 2, true});
  QVAudioManager* manager = QVAudioManager::audioManager();
  auto source = Source({0.5f});
  ASSERT_TRUE(manager->ActivateAudioSession());
  ASSERT_TRUE(manager->ActivateAudioSession()) << "twice is fine";
  ASSERT_TRUE(manager->AddDataSource(source.get()));
  ASSERT_TRUE(manager->Play());
  // A first pull while playing proves that the source reaches the output; without it the silence
  // below would prove nothing.
  ASSERT_TRUE(device->Pull(16));
  EXPECT_EQ(Samples<int16_t>(device->Buffer(0))[0], 16383);
  manager->Pause();
  EXPECT_FALSE(manager->IsPlaying());
  // Forgets the calls made while playing, so that anything recorded from here on was made during
  // the pause.
  source->calls.clear();
  device->Start();  // the device is pulled by hand even while the manager is paused
  ASSERT_TRUE(device->Pull(16));
  EXPECT_TRUE(source->calls.empty());
  for (int16_t s : Samples<int16_t>(device->Buffer(0))) EXPECT_EQ(s, 0);
  manager->PausePlayWithDataSource(source.get());
}

// A sound card that is not there: every Open fails, and each one is counted.
class AbsentDevice : public NullAudioDevice {
 public:
  // The format and the callback are ignored, so nothing can ever be pulled through this device.
  bool Open(const AudioFormat&, PullCallback) override {
    ++opens;
    return false;
  }
  int opens = 0;
};

// Without a sound card the device is tried once per process; that room and every later one
// play to the silent sink (which still pulls the sources), and no microphone waits on the
// device again.
TEST(QVAudioManager, ADeviceThatCannotOpenIsTriedOnceThenTheSilentSinkPlays) {
  auto absent = std::make_shared<AbsentDevice>();
  auto sink = std::make_shared<NullAudioDevice>();
  AudioOutputConfig config;
  config.preferred = AudioFormat{48000, 2, 2, true};
  // The factory hands out the same object every time, so its counter adds up over all rooms.
  config.makeDevice = [absent] { return absent; };
  config.makeSilentSink = [sink] { return sink; };
  QVAudioManager::SetOutputConfig(config);
  // The settings are shared by the process, so they are kept here and put back at the end for the
  // tests that follow.
  const CMediaSettings saved = CMediaSettings::Get();
  for (int room = 0; room < 3; ++room) {
    SCOPED_TRACE(room);
    QVAudioManager* manager = QVAudioManager::audioManager();
    auto source = Source({0.5f});
    ASSERT_TRUE(manager->AddDataSource(source.get()));
    // Four calls in each of three rooms make twelve chances to try the device again.
    for (int microphone = 0; microphone < 4; ++microphone) ASSERT_TRUE(manager->Play());
    ASSERT_TRUE(sink->Pull(16));
    EXPECT_FALSE(source->calls.empty()) << "the sink pulls the sources";
    manager->PausePlayWithDataSource(source.get());
    manager->DeactivateAudioSession();
    // The next round asks for the manager afresh, so the memory of the failed open has to outlast
    // the manager itself.
    QVAudioManager::releaseAudioManager();
  }
  EXPECT_EQ(absent->opens, 1);
  QVAudioManager::SetOutputConfig(AudioOutputConfig{});
  CMediaSettings::Set(saved);
}

// The manager takes the device's format and renders it in slices of at most 8192 / C frames.
struct DeviceCase {
  AudioFormat format;
  // Frames asked for in one device pull, which may be more than one slice holds.
  unsigned frames;
};

class QVAudioManagerFormats : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(QVAudioManagerFormats, DeliversTheSourceInTheDeviceFormatInSlices) {
  const DeviceCase c = GetParam();
  auto device = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output(device, c.format);
  QVAudioManager* manager = QVAudioManager::audioManager();
  ASSERT_TRUE(manager->ActivateAudioSession());
  EXPECT_EQ(manager->GetSamplingRate(), static_cast<float>(c.format.sampleRate));
  EXPECT_EQ(manager->GetNumOutputChannels(), c.format.channels);
  EXPECT_EQ(manager->GetNumBytesPerSample(), c.format.bytesPerSample);
  // The two channels differ in value and sign, so swapped or duplicated channels would fail the
  // comparison below.
  auto a = Source({0.5f, -0.25f});
  auto b = Source({0.25f, 0.125f});
  ASSERT_TRUE(manager->AddDataSource(a.get()));
  ASSERT_TRUE(manager->AddDataSource(b.get()));
  ASSERT_TRUE(manager->SetMixerBusVolumeWithDatasource(b.get(), 0.5f));
  ASSERT_TRUE(manager->Play());
  ASSERT_TRUE(device->Pull(c.frames));

  // The limit is in samples, so it halves for stereo: 8192 samples are 4096 stereo frames or 8192
  // mono ones.
  const unsigned maxSlice = QVAudioManager::kSliceSamples / static_cast<unsigned>(c.format.channels);
  unsigned total = 0;
  for (unsigned n : a->calls) {
    EXPECT_LE(n, maxSlice);
    total += n;
  }
  // The slices must add up to the pull exactly, with no frame skipped or asked for twice.
  EXPECT_EQ(total, c.frames);
  // Mixed: a + 0.5 b per channel.
  const float want[2] = {0.5f + 0.125f, -0.25f + 0.0625f};
  // The expected mix is 0.625 on the left and -0.1875 on the right; a mono device is checked
  // against the left value alone.
  const int ch = c.format.channels;
  // The last frame matters most when there are several slices: of 4100 stereo frames, frame 4099
  // lies beyond the first 4096 and is right only if later slices are written at their own offset.
  for (unsigned f : {0u, c.frames / 2, c.frames - 1}) {
    for (int k = 0; k < ch; ++k) {
      float got;
      // Interleaved data sits in buffer 0, so channel 1 of frame 4099 is sample 8199; planar data
      // has one buffer per channel, indexed by frame.
      const size_t index = c.format.interleaved ? f * static_cast<unsigned>(ch) + static_cast<unsigned>(k) : f;
      const auto& buffer = device->Buffer(c.format.interleaved ? 0 : k);
      if (c.format.bytesPerSample == 2) {
        got = static_cast<float>(Samples<int16_t>(buffer)[index]) / 32767.0f;
      } else {
        got = Samples<float>(buffer)[index];
      }
      // The tolerance is about two steps of a 16-bit sample, enough for truncation but far below
      // the difference between the channels.
      EXPECT_NEAR(got, want[k], 1.0 / 16000) << "frame " << f << " channel " << k;
    }
  }
  manager->PausePlayWithDataSource(a.get());
  manager->PausePlayWithDataSource(b.get());
}

// The sizes sit around the slice limit: 1024 stereo frames fit in one slice, 4100 and 5000 exceed
// the stereo limit of 4096, 9000 exceeds the mono limit, and 8192 mono frames meet it exactly.
INSTANTIATE_TEST_SUITE_P(Devices, QVAudioManagerFormats,
                         ::testing::Values(DeviceCase{{48000, 2, 2, true}, 1024}, DeviceCase{{44100, 2, 4, true}, 4100},
                                           DeviceCase{{44100, 1, 2, true}, 9000},
                                           DeviceCase{{48000, 2, 4, false}, 5000},
                                           DeviceCase{{48000, 1, 4, true}, 8192}));
