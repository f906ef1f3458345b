#include "platform/ui/sound/SdlSoundOutput.h"

#include <SDL.h>

namespace platform::ui {

namespace {
constexpr int kDeviceFrames = 1024;  // frames per callback: about 23 ms at 44.1 kHz
}

std::shared_ptr<SdlSoundOutput> SdlSoundOutput::open() {
  auto output = std::make_shared<SdlSoundOutput>(Token{});
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  output->subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = DecodedSound::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = DecodedSound::kChannels;
  want.samples = kDeviceFrames;
  want.callback = &SdlSoundOutput::callback;
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the hardware's format itself.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output->device_ == 0) return nullptr;  // the destructor quits the subsystem
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

SdlSoundOutput::~SdlSoundOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundOutput::callback(void* self, uint8_t* stream, int length) {
  const auto frames = std::size_t(length) / (sizeof(int16_t) * DecodedSound::kChannels);
  static_cast<SdlSoundOutput*>(self)->mixer_.mixInto(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform::ui
