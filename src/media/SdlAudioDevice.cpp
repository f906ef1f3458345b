#include "media/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace {

// SDL's audio subsystem is started once per process and kept: quitting it joins SDL's threads,
// and starting it again probes every driver (seconds without a sound card), each time a device
// closes or fails to open. A failed start is not tried again.
bool SdlAudioStarted() {
  static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return started;
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(const AudioFormat& format, PullCallback pull) {
  Close();
  if (!Supported(format) || !format.interleaved || !pull) return false;
  if (!SdlAudioStarted()) return false;
  SDL_AudioSpec want{};
  want.freq = format.sampleRate;
  want.format = format.bytesPerSample == 4 ? AUDIO_F32SYS : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = kDefaultFrames;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  m_format = format;
  m_pull = std::move(pull);
  // No changes allowed: SDL converts to the hardware format itself.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    Close();
    return false;
  }
  return true;
}

bool SdlAudioDevice::Start() {
  if (m_device == 0) return false;
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

void SdlAudioDevice::Stop() {
  if (m_device != 0) SDL_PauseAudioDevice(m_device, 1);
}

void SdlAudioDevice::Close() {
  if (m_device != 0) SDL_CloseAudioDevice(m_device);  // waits for a callback in progress
  m_device = 0;
  m_pull = nullptr;
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  std::memset(stream, 0, static_cast<size_t>(length));
  const int frameBytes = device->m_format.BytesPerFrame();
  if (!device->m_pull || frameBytes <= 0) return;
  void* buffers[1] = {stream};
  device->m_pull(buffers, 1, static_cast<unsigned>(length / frameBytes));
}
