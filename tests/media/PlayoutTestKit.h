#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "media/CMediaSettings.h"
#include "media/CQVDataBuf.h"
#include "media/NullAudioDevice.h"
#include "media/QVAudioManager.h"
#include "media/QVMovieFrame.h"
#include "media/QVRef.h"

namespace mediatest {

// An audio frame of the given float samples (interleaved) and time stamp.
inline QVRef<QVAudioFrame> MakeAudioFrame(const std::vector<float>& samples, uint32_t stamp) {
  auto frame = QVRef<QVAudioFrame>::Adopt(new QVAudioFrame());
  frame->timeStamp = stamp;
  frame->data = new CQVDataBuf(samples.data(), static_cast<int>(samples.size() * sizeof(float)));
  return frame;
}

// A YUV frame of w x h whose planes come from the given functions of (x, y).
template <class FY, class FU, class FV>
QVRef<QVVideoFrameYUV> MakeYuvFrame(int w, int h, uint32_t stamp, FY fy, FU fu, FV fv) {
  auto frame = QVRef<QVVideoFrameYUV>::Adopt(new QVVideoFrameYUV());
  frame->width = static_cast<uint32_t>(w);
  frame->height = static_cast<uint32_t>(h);
  frame->timeStamp = stamp;
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  auto plane = [](int pw, int ph, auto f) {
    std::vector<unsigned char> bytes(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) bytes[static_cast<size_t>(y * pw + x)] = static_cast<unsigned char>(f(x, y));
    return new CQVDataBuf(bytes.data(), static_cast<int>(bytes.size()));
  };
  frame->luma = plane(w, h, fy);
  frame->chromaB = plane(cw, ch, fu);
  frame->chromaR = plane(cw, ch, fv);
  return frame;
}

inline QVRef<QVVideoFrameYUV> MakeGreyFrame(int w, int h, uint32_t stamp) {
  auto c = [](int, int) { return 128; };
  return MakeYuvFrame(w, h, stamp, c, c, c);
}

// Makes the process's audio manager open `device` with `format` for the test's life, and
// releases the manager afterwards.
class ScopedAudioOutput {
 public:
  ScopedAudioOutput(std::shared_ptr<AudioDevice> device, AudioFormat format) {
    AudioOutputConfig config;
    config.preferred = format;
    config.makeDevice = [device] { return device; };
    QVAudioManager::SetOutputConfig(std::move(config));
  }
  ~ScopedAudioOutput() {
    QVAudioManager::releaseAudioManager();
    QVAudioManager::SetOutputConfig(AudioOutputConfig{});
    CMediaSettings::Set(saved_);  // the bridge sets the decoded format from the device
  }
  ScopedAudioOutput(const ScopedAudioOutput&) = delete;
  ScopedAudioOutput& operator=(const ScopedAudioOutput&) = delete;

 private:
  const CMediaSettings saved_ = CMediaSettings::Get();
};

}  // namespace mediatest
