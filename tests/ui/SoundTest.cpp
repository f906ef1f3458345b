/*
 * Checks sounds from decoding to the device. The fixture puts a recorder in place of the real
 * sound output and a test main loop in place of the clock, so a play leaves an event to compare
 * and playing time passes when a test advances the loop. System sounds and audio players both end
 * up in that recorder. The mixer and device tests use no fixture: one mixes straight into a
 * buffer, the other lets SDL write what it plays to a file and compares that with the decoded
 * samples.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/Bundle.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/sound/AudioPlayer.h"
#include "platform/ui/sound/SdlSoundOutput.h"
#include "platform/ui/sound/SoundMixer.h"
#include "platform/ui/sound/SystemSounds.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using platform::seconds;
using testsupport::dataPath;
using Kind = ui::SoundRecorder::EventKind;

namespace {

std::filesystem::path soundFile(const std::string& name) { return dataPath("ui/sounds/" + name); }

// Reads raw 16-bit samples in the machine's own byte order. The size is halved rounding down, so
// an odd last byte is dropped, and a file that can't be opened gives an empty vector instead of an
// error.
std::vector<int16_t> readS16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// A failed decode is reported here but doesn't end the test, because EXPECT carries on; the result
// is then null, so callers assert on it before they use it.
std::shared_ptr<const ui::DecodedSound> decoded(const std::string& name) {
  auto result = ui::decodeSoundFile(soundFile(name));
  EXPECT_TRUE(result.sound) << result.error;
  return result.sound;
}

struct SoundTest : ::testing::Test {
  // The order of these members matters: the recorder must exist before the scoped output takes it,
  // and members are destroyed in reverse, so the loop outlives both.
  platform::TestMainLoop loop;
  std::shared_ptr<ui::SoundRecorder> recorder = std::make_shared<ui::SoundRecorder>();
  ui::ScopedSoundOutput scoped{recorder};
  // The system sounds are shared by the whole process. This body runs before the members are
  // destroyed, so their reset still happens with the recorder installed, and no sound id carries
  // over to the next test.
  ~SoundTest() override { ui::SystemSounds::shared().reset(); }
};

// ---- Decoding -----------------------------------------------------------------------------------

TEST_F(SoundTest, DecodesMp3AndWavAsTheFfmpegToolDoes) {
  for (const char* name : {"sound_eachStep", "click"}) {
    SCOPED_TRACE(name);
    // Each sound has a reference beside it under the same stem: click.wav is compared with
    // click.s16, sound_eachStep.mp3 with sound_eachStep.s16.
    const std::string file = std::string(name) + (std::string(name) == "click" ? ".wav" : ".mp3");
    auto sound = decoded(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->name, file);
    const auto reference = readS16(soundFile(std::string(name) + ".s16"));
    ASSERT_FALSE(reference.empty());
    // Same length (the encoder's priming skipped), same samples within rounding.
    ASSERT_EQ(sound->samples.size(), reference.size());
    // The subtraction is done in int, so even 32767 − (−32768) = 65535 doesn't overflow before abs
    // takes it.
    int worst = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
      worst = std::max(worst, std::abs(sound->samples[i] - reference[i]));
    EXPECT_LE(worst, 2);
  }
}

TEST_F(SoundTest, RefusesWhatIsNotALocalSoundFile) {
  const auto notSound = dataPath("ui/blue16.jpg");
  // Four ways to be no local sound file: nothing there, a file of another type, a web address, and
  // a directory. Each must give a reason as well as no sound.
  const std::filesystem::path cases[] = {soundFile("missing.mp3"), notSound, "http://127.0.0.1:9/sound_bg.mp3",
                                         dataPath("ui/sounds")};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.string());
    const auto result = ui::decodeSoundFile(path);
    EXPECT_FALSE(result.sound);
    EXPECT_FALSE(result.error.empty());
  }
  const auto player = ui::AudioPlayer::withContentsOfFile(soundFile("missing.mp3"));
  EXPECT_FALSE(player.player);
  // Id 0 stands for a sound that was not created.
  EXPECT_EQ(ui::SystemSounds::shared().create(notSound).id, 0u);
}

// ---- System sounds ------------------------------------------------------------------------------

TEST_F(SoundTest, SystemSoundsPlayOverlappingUntilDisposed) {
  auto& sounds = ui::SystemSounds::shared();
  const auto step = sounds.create(soundFile("sound_eachStep.mp3"));
  ASSERT_NE(step.id, 0u) << step.error;
  EXPECT_TRUE(sounds.play(step.id));
  // 0.12 s of the 0.3 s sound have passed, so the second play must add a voice instead of
  // restarting or replacing the first.
  loop.advance(seconds(0.12));  // the next step comes before the sound has ended
  EXPECT_TRUE(sounds.play(step.id));
  EXPECT_EQ(recorder->playingNames(), (std::vector<std::string>{"sound_eachStep.mp3", "sound_eachStep.mp3"}));
  EXPECT_NEAR(recorder->events().front().seconds, 0.3, 0.001);

  sounds.dispose(step.id);
  EXPECT_TRUE(recorder->playingNames().empty());
  // Two starts, then one stop for each voice still playing: dispose ends both, and the stops are
  // events 2 and 3.
  ASSERT_EQ(recorder->events().size(), 4u);
  EXPECT_EQ(recorder->events()[2].kind, Kind::Stopped);
  EXPECT_EQ(recorder->events()[3].kind, Kind::Stopped);
  EXPECT_FALSE(sounds.play(step.id));
  EXPECT_FALSE(sounds.exists(step.id));
}

TEST_F(SoundTest, ASystemSoundPlaysOnceAndEndsByItself) {
  auto& sounds = ui::SystemSounds::shared();
  const auto win = sounds.create(soundFile("click.wav"));
  ASSERT_TRUE(sounds.play(win.id));
  // The clip lasts 0.2 s: at 0.19 s it is still heard, at 0.21 s it is over.
  loop.advance(seconds(0.19));
  EXPECT_EQ(recorder->playingNames().size(), 1u);
  loop.advance(seconds(0.02));
  EXPECT_TRUE(recorder->playingNames().empty());
  sounds.dispose(win.id);  // an ended voice records no stop
  EXPECT_EQ(recorder->events().size(), 1u);
}

// ---- The audio player ---------------------------------------------------------------------------

TEST_F(SoundTest, APlayerLoopingForEverPlaysUntilStoppedAndStopsWhenReplaced) {
  auto made = ui::AudioPlayer::withContentsOfFile(soundFile("sound_bg.mp3"));
  ASSERT_TRUE(made.player) << made.error;
  auto player = std::move(made.player);
  EXPECT_TRUE(player->prepareToPlay());
  player->setNumberOfLoops(-1);
  EXPECT_NEAR(player->duration(), 1.0, 0.01);
  player->play();
  // Thirty rounds of the one-second sound still make a single start event; the repeats are not
  // recorded as new plays.
  loop.advance(seconds(30));
  EXPECT_TRUE(player->isPlaying());
  ASSERT_EQ(recorder->events().size(), 1u);
  EXPECT_EQ(recorder->events()[0].loops, -1);
  EXPECT_EQ(recorder->events()[0].name, "sound_bg.mp3");

  // The screen appears again: a new player replaces the old one, which stops.
  auto next = ui::AudioPlayer::withContentsOfFile(soundFile("sound_bg.mp3")).player;
  next->setNumberOfLoops(-1);
  next->play();
  // This drops the last reference to the old player, and its destruction stops its voice. The
  // events are then old start, new start, old stop, which is why the stop at index 2 carries the
  // voice of event 0.
  player = next;
  // Leaves `player` as the only owner of the new player.
  next.reset();
  EXPECT_EQ(recorder->playingNames().size(), 1u);
  ASSERT_EQ(recorder->events().size(), 3u);
  EXPECT_EQ(recorder->events()[2].kind, Kind::Stopped);
  EXPECT_EQ(recorder->events()[2].voice, recorder->events()[0].voice);

  player->stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(recorder->playingNames().empty());
}

TEST_F(SoundTest, APlayerWithAFiniteLoopCountEndsAfterItsRounds) {
  auto player = ui::AudioPlayer::withContentsOfFile(soundFile("click.wav")).player;
  ASSERT_TRUE(player);
  // The count is of repeats after the first round, so the end comes at 3 × 0.2 = 0.6 s, between
  // the two checks at 0.59 s and 0.61 s.
  player->setNumberOfLoops(2);  // three rounds of 0.2 s
  player->play();
  loop.advance(seconds(0.59));
  EXPECT_TRUE(player->isPlaying());
  player->play();  // already playing: nothing new
  loop.advance(seconds(0.02));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(recorder->events().size(), 1u);
  player->play();  // from the start again
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(recorder->events().size(), 2u);
}

// ---- The mixer and the device -------------------------------------------------------------------

std::shared_ptr<ui::DecodedSound> tone(std::vector<int16_t> samples) {
  auto s = std::make_shared<ui::DecodedSound>();
  s->name = "tone";
  s->samples = std::move(samples);
  return s;
}

TEST(SoundMixer, LoopsTheGivenRoundsAndClampsTheSum) {
  ui::SoundMixer mixer;
  const auto loud = tone({30000, -30000, 30000, -30000});  // two frames
  // One repeat gives four frames, while the voice started next has two. In frames 0 and 1 the sum
  // is 60000 or −60000 and is clamped; frames 2 and 3 hold one voice; frames 4 and 5 are silent.
  const auto once = mixer.start({loud, 1});
  const auto again = mixer.start({loud, 0});
  std::vector<int16_t> out(std::size_t{6} * ui::DecodedSound::kChannels);
  mixer.mixInto(out.data(), 6);
  const std::vector<int16_t> expected = {32767, -32768, 32767, -32768,  // both voices, clamped
                                         30000, -30000, 30000, -30000,  // the looping one alone
                                         0,     0,      0,     0};
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(mixer.isPlaying(once));
  EXPECT_FALSE(mixer.isPlaying(again));

  const auto forever = mixer.start({tone({1, 2}), -1});
  // The buffer still holds the earlier mix, so the exact match also shows that mixing overwrites
  // old contents instead of adding to them.
  mixer.mixInto(out.data(), 6);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
  mixer.stop(forever);
  mixer.mixInto(out.data(), 6);
  EXPECT_EQ(out, std::vector<int16_t>(12, 0));
}

TEST(SdlSoundOutput, TheDecodedSoundReachesTheAudioDevice) {
  // SDL's disk driver writes what the device plays to a file, as fast as it can.
  testsupport::TempDir dir;
  const auto raw = dir.path() / "device.raw";
  // SDL picks its driver when audio is opened, so these must be set before open(). They hold for
  // the whole process and are removed again below.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  auto sound = decoded("click.wav");
  ASSERT_TRUE(sound);
  {
    auto output = ui::SdlSoundOutput::open();
    ASSERT_TRUE(output) << "SDL opened no disk audio device";
    const auto voice = output->start({sound, 0});
    // The voice ends once the device has pulled all of it (an upper bound, not the assertion).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (output->isPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(output->isPlaying(voice));
  }  // closing the device flushes the file
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  const auto played = readS16(raw);
  // Silence may come before the voice started; the sound follows it unchanged.
  auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, played.end());
  // The sound may itself begin with zeros, which can't be told from the device's silence, so both
  // sides are compared from their first non-zero sample. A sound 0, 0, 5, 7 found in a file as 0,
  // 0, 0, 5, 7 is matched from the 5 on.
  const auto lead = std::find_if(sound->samples.begin(), sound->samples.end(), [](int16_t s) { return s != 0; });
  const auto offset = std::size_t(lead - sound->samples.begin());
  // std::equal takes no end for the file's side, so enough samples must be left there or it would
  // read past them.
  ASSERT_GE(std::size_t(played.end() - first), sound->samples.size() - offset);
  EXPECT_TRUE(std::equal(lead, sound->samples.end(), first));
}

}  // namespace
