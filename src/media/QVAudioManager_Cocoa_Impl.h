#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "media/QVAudioManager.h"
#include "media/QVRef.h"
#include "platform/Mutex.h"

// The audio manager over a platform AudioDevice. The output format (rate, channels, s16 or
// float, interleaved or planar) is the one the device was opened with; the session, route and
// hardware volume of the phone do not exist here and answer fixed values.
//
// Threads: see QVAudioManager. The device's format fields are written only while the manager
// activates (no render call runs then) and read by the render callback without the lock.
class QVAudioManager_Cocoa_Impl : public QVAudioManager {
 public:
  explicit QVAudioManager_Cocoa_Impl(AudioOutputConfig config);

  int GetNumOutputChannels() override { return outputChannels_; }
  float GetSamplingRate() override { return static_cast<float>(samplingRate_); }
  int GetNumBytesPerSample() override { return bytesPerSample_; }
  float GetOutputVolume() override { return kFixedOutputVolume; }
  bool IsPlaying() override { return playing_.load(); }
  std::string GetAudioRoute() override { return kFixedRoute; }
  bool ActivateAudioSession() override;
  void DeactivateAudioSession() override;
  bool Play() override;
  void Pause() override;
  bool AddDataSource(IQVAudioManager_DataSource* source) override;
  bool PausePlayWithDataSource(IQVAudioManager_DataSource* source) override;
  bool SetMixerBusVolumeWithDatasource(IQVAudioManager_DataSource* source, float volume) override;
  float GetMixerBusVolumeWithDataSource(IQVAudioManager_DataSource* source) override;
  void* QueryInterface(int) override { return nullptr; }

  // The format the device plays; meaningful once active.
  AudioFormat OutputFormat() const;

  static constexpr float kFixedOutputVolume = 0.5f;
  static constexpr const char* kFixedRoute = "Speaker";
  // What a refused volume read answers.
  static constexpr float kUnknownBusVolume = 0.5f;

 protected:
  ~QVAudioManager_Cocoa_Impl() override;

 private:
  // The device's pull callback (render thread).
  void Render(void* const* buffers, int bufferCount, unsigned frames);

  const AudioOutputConfig config_;
  std::shared_ptr<AudioDevice> device_;  // main thread
  bool active_ = false;                  // main thread
  std::atomic<bool> playing_{false};
  double samplingRate_ = 48000.0;
  int outputChannels_ = 2;
  int bytesPerSample_ = 2;
  int bufferCount_ = 1;

  platform::Mutex lock_;
  std::array<QVRef<IQVAudioManager_DataSource>, kBusCount> buses_ GUARDED_BY(lock_);
  std::array<float, kBusCount> volumes_ GUARDED_BY(lock_);

  // Render thread only: made once, so the render path allocates nothing.
  std::vector<float> scratch_;
  std::vector<float> mix_;
};
