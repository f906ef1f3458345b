#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/AudioDevice.h"
#include "media/QVObject.h"

// A source of one mixer bus: the playout object of a microphone.
//
// Threads: SetAudioBusNumber is called by the manager under its lock (main thread);
// AudioCallbackFillData on the audio render thread, with the source retained for the call.
// The QVObject base is virtual, so an object that is also a video data source has one count.
class IQVAudioManager_DataSource : public virtual QVObject {
 public:
  // The bus (0..4) when attached, -1 when detached.
  virtual void SetAudioBusNumber(int bus) = 0;
  virtual int GetAudioBusNumber() = 0;
  // Writes exactly frames x channels interleaved floats (bytesPerSample is 4) at the manager's
  // rate, zeros where nothing is due. Returns the bytes asked for. Must return promptly.
  virtual unsigned AudioCallbackFillData(float* buffer, unsigned frames, unsigned channels,
                                         unsigned bytesPerSample) = 0;
};

// Where the process's audio output goes: the device to open and the format to ask it for.
// The app plays through SDL2; tests install the null, paced or WAV devices.
//
// A device that cannot be opened (no sound card) is tried once per process: that activation
// and every later one play to the silent sink instead, which paces the playout as a sound card
// would, so the room plays on without sound and no microphone waits on the device again.
// SetOutputConfig gives a new device its own first try.
struct AudioOutputConfig {
  AudioFormat preferred{48000, 2, 2, true};
  // Null: an SdlAudioDevice.
  std::function<std::shared_ptr<AudioDevice>()> makeDevice;
  // The silent sink. Null: a ThreadedAudioDevice.
  std::function<std::shared_ptr<AudioDevice>()> makeSilentSink;
};

// The process's audio output: five mixer buses, each fed by one data source, mixed with its
// bus volume into the device.
//
// Threads: every operation runs on the main thread, except the device's render callback,
// which runs on the device's thread. The bus table is guarded by the manager's lock, which
// the render callback holds only to retain the sources of one cycle; sources are called
// without it. Pause() and DeactivateAudioSession() return when no render call runs any more.
class QVAudioManager : public QVObject {
 public:
  static constexpr int kBusCount = 5;
  // Samples of one render slice (all channels): a device cycle is rendered in slices of at
  // most kSliceSamples / channels frames, so no cycle overruns the scratch buffers.
  static constexpr unsigned kSliceSamples = 8192;

  // The process-wide manager, made on first use; the caller does not retain it.
  static QVAudioManager* audioManager();
  // Releases the process-wide manager; the next audioManager() builds a new one.
  static void releaseAudioManager();
  // Device and format for managers made from now on.
  static void SetOutputConfig(AudioOutputConfig config);

  virtual int GetNumOutputChannels() = 0;
  virtual float GetSamplingRate() = 0;
  virtual int GetNumBytesPerSample() = 0;
  virtual float GetOutputVolume() = 0;
  virtual bool IsPlaying() = 0;
  virtual std::string GetAudioRoute() = 0;
  virtual bool ActivateAudioSession() = 0;
  virtual void DeactivateAudioSession() = 0;
  virtual bool Play() = 0;
  virtual void Pause() = 0;
  virtual bool AddDataSource(IQVAudioManager_DataSource* source) = 0;
  virtual bool PausePlayWithDataSource(IQVAudioManager_DataSource* source) = 0;
  virtual bool SetMixerBusVolumeWithDatasource(IQVAudioManager_DataSource* source, float volume) = 0;
  virtual float GetMixerBusVolumeWithDataSource(IQVAudioManager_DataSource* source) = 0;
  virtual void* QueryInterface(int) = 0;
};
