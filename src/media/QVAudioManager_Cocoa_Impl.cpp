/*
 * Mixes the sound of the attached data sources into one output device, behind a single
 * process-wide manager. Sources are put on numbered buses; the device then calls Render on its own
 * thread, which copies the bus table under lock_, asks each source for float samples, scales and
 * sums them, and writes the result in the device's format. Play activates the session when needed,
 * and activation falls back to a silent sink if the configured device does not open. A new output
 * config reaches only a manager made after it was set.
 */
#include "media/QVAudioManager_Cocoa_Impl.h"

#include <algorithm>
#include <cstring>

#include "media/AudioSampleConvert.h"
#include "media/MediaTrace.h"
#include "media/SdlAudioDevice.h"
#include "media/ThreadedAudioDevice.h"
#include "platform/Log.h"

namespace {

struct Registry {
  platform::Mutex mutex;  // taken to make, release or configure the manager
  AudioOutputConfig pendingConfig GUARDED_BY(mutex);
};
Registry& ManagerRegistry() {
  static Registry registry;
  return registry;
}
std::atomic<QVAudioManager*>& ManagerSlot() {
  static std::atomic<QVAudioManager*> slot{nullptr};
  return slot;
}
// Set once the configured device refused to open: later activations skip it.
std::atomic<bool>& DeviceRefused() {
  static std::atomic<bool> refused{false};
  return refused;
}

}  // namespace

QVAudioManager* QVAudioManager::audioManager() {
  // Fast path without the mutex: this acquire load pairs with the release store below, so a thread
  // that sees the pointer also sees the finished object.
  if (QVAudioManager* manager = ManagerSlot().load(std::memory_order_acquire)) return manager;
  Registry& registry = ManagerRegistry();
  platform::MutexLock lock(registry.mutex);
  // Another thread may have made the manager while this one waited. Relaxed is enough here, as the
  // mutex already orders the two.
  if (QVAudioManager* manager = ManagerSlot().load(std::memory_order_relaxed)) return manager;
  auto* manager = new QVAudioManager_Cocoa_Impl(registry.pendingConfig);  // the slot holds its first reference
  ManagerSlot().store(manager, std::memory_order_release);
  return manager;
}

// Empties the slot before the release, so the next audioManager() builds a new manager from
// pendingConfig. If this drops the last reference, the destructor runs with the registry mutex
// held and must not call these static functions.
void QVAudioManager::releaseAudioManager() {
  platform::MutexLock lock(ManagerRegistry().mutex);
  if (QVAudioManager* manager = ManagerSlot().exchange(nullptr)) manager->release();
}

// A live manager keeps the copy it was built with. Clearing the refusal lets the next activation
// try a real device again.
void QVAudioManager::SetOutputConfig(AudioOutputConfig config) {
  Registry& registry = ManagerRegistry();
  platform::MutexLock lock(registry.mutex);
  registry.pendingConfig = std::move(config);
  DeviceRefused().store(false);
}

QVAudioManager_Cocoa_Impl::QVAudioManager_Cocoa_Impl(AudioOutputConfig config)
    : config_(std::move(config)), scratch_(kSliceSamples), mix_(kSliceSamples) {
  platform::MutexLock lock(lock_);
  volumes_.fill(1.0f);
}

QVAudioManager_Cocoa_Impl::~QVAudioManager_Cocoa_Impl() {
  // Whoever releases the manager last has deactivated it or never activated it; make sure
  // no render call outlives the buffers.
  if (device_) {
    device_->Stop();
    device_->Close();
  }
}

AudioFormat QVAudioManager_Cocoa_Impl::OutputFormat() const {
  return AudioFormat{static_cast<int>(samplingRate_), outputChannels_, bytesPerSample_, bufferCount_ == 1};
}

bool QVAudioManager_Cocoa_Impl::ActivateAudioSession() {
  if (active_) return true;
  // The callback captures this, so the device has to be stopped and closed before the manager goes
  // away.
  auto pull = [this](void* const* buffers, int bufferCount, unsigned frames) { Render(buffers, bufferCount, frames); };
  std::shared_ptr<AudioDevice> device;
  if (!DeviceRefused().load()) {
    device = config_.makeDevice ? config_.makeDevice() : std::make_shared<SdlAudioDevice>();
    if (device && !device->Open(config_.preferred, pull)) {
      MEDIA_TRACE(1, "QVAudioManager: the audio device refused " << config_.preferred.sampleRate << " Hz, "
                                                                 << config_.preferred.channels << " channels");
      platform::Log::warn("no audio output could be opened: the rooms play without sound for the rest of the run");
      DeviceRefused().store(true);
      device.reset();
    }
  }
  if (!device) {
    device = config_.makeSilentSink ? config_.makeSilentSink() : std::make_shared<ThreadedAudioDevice>();
    // On failure active_ stays false and device_ empty, so a later call starts over.
    if (!device || !device->Open(config_.preferred, pull)) return false;
  }
  // Taken from the opened device, not from config_.preferred: Render sizes its writes by these
  // fields.
  const AudioFormat& format = device->Format();
  samplingRate_ = format.sampleRate;
  outputChannels_ = format.channels;
  bytesPerSample_ = format.bytesPerSample;
  bufferCount_ = format.BufferCount();
  device_ = std::move(device);
  active_ = true;
  MEDIA_TRACE(3, "QVAudioManager: output " << static_cast<int>(samplingRate_) << " Hz, " << outputChannels_
                                           << " channels, " << bytesPerSample_ << " bytes per sample");
  return true;
}

void QVAudioManager_Cocoa_Impl::DeactivateAudioSession() {
  if (!active_) return;
  Pause();
  device_->Close();
  device_.reset();
  active_ = false;
}

bool QVAudioManager_Cocoa_Impl::Play() {
  if (playing_.load()) return true;
  if (!ActivateAudioSession()) return false;
  // Set before Start: Render answers silence while playing_ is false, so a first callback arriving
  // early would lose its sound.
  playing_.store(true);
  if (!device_->Start()) {
    playing_.store(false);
    MEDIA_TRACE(1, "QVAudioManager: couldn't start the output");
  }
  return playing_.load();
}

void QVAudioManager_Cocoa_Impl::Pause() {
  if (!playing_.load()) return;
  playing_.store(false);
  device_->Stop();  // returns once no render call runs
}

// Takes the lowest free bus and resets its volume, so a setting left by an earlier source does not
// carry over. Add a source only once, since it can remember just one bus number.
bool QVAudioManager_Cocoa_Impl::AddDataSource(IQVAudioManager_DataSource* source) {
  if (!source) return false;
  platform::MutexLock lock(lock_);
  for (int bus = 0; bus < kBusCount; ++bus) {
    auto& slot = buses_[static_cast<size_t>(bus)];
    if (slot) continue;
    slot = QVRef<IQVAudioManager_DataSource>::Retain(source);
    volumes_[static_cast<size_t>(bus)] = 1.0f;
    source->SetAudioBusNumber(bus);
    return true;
  }
  return false;
}

bool QVAudioManager_Cocoa_Impl::PausePlayWithDataSource(IQVAudioManager_DataSource* source) {
  if (!source) return false;
  QVRef<IQVAudioManager_DataSource> detached;  // released after the lock
  {
    platform::MutexLock lock(lock_);
    const int bus = source->GetAudioBusNumber();
    // The number kept by the source is trusted only if that bus really holds it, which refuses a
    // detached source (-1) or one that was never added.
    if (bus < 0 || bus >= kBusCount || buses_[static_cast<size_t>(bus)].get() != source) return false;
    detached = std::move(buses_[static_cast<size_t>(bus)]);
    buses_[static_cast<size_t>(bus)].reset();
    source->SetAudioBusNumber(-1);
  }
  return true;
}

bool QVAudioManager_Cocoa_Impl::SetMixerBusVolumeWithDatasource(IQVAudioManager_DataSource* source, float volume) {
  if (!source) return false;
  platform::MutexLock lock(lock_);
  const int bus = source->GetAudioBusNumber();
  if (bus < 0 || bus >= kBusCount || buses_[static_cast<size_t>(bus)].get() != source) return false;
  volumes_[static_cast<size_t>(bus)] = std::clamp(volume, 0.0f, 1.0f);
  return true;
}

float QVAudioManager_Cocoa_Impl::GetMixerBusVolumeWithDataSource(IQVAudioManager_DataSource* source) {
  if (!source) return kUnknownBusVolume;
  platform::MutexLock lock(lock_);
  const int bus = source->GetAudioBusNumber();
  if (bus < 0 || bus >= kBusCount || buses_[static_cast<size_t>(bus)].get() != source) return kUnknownBusVolume;
  return volumes_[static_cast<size_t>(bus)];
}

void QVAudioManager_Cocoa_Impl::Render(void* const* buffers, int bufferCount, unsigned frames) {
  const int channels = outputChannels_;
  // Bytes in one device buffer. 512 stereo frames of 2-byte samples make 2048 bytes in one
  // interleaved buffer, or 1024 in each of two planar ones.
  const size_t bytesPerBuffer = static_cast<size_t>(frames) * static_cast<size_t>(channels) /
                                static_cast<size_t>(std::max(bufferCount, 1)) * static_cast<size_t>(bytesPerSample_);
  for (int b = 0; b < bufferCount; ++b) std::memset(buffers[b], 0, bytesPerBuffer);
  // The buffers are already zeroed, so each early return from here on leaves clean silence.
  if (!playing_.load() || channels <= 0) return;

  std::array<QVRef<IQVAudioManager_DataSource>, kBusCount> sources;
  std::array<float, kBusCount> gains{};
  {
    platform::MutexLock lock(lock_);
    // The sources are called after the lock is dropped, so they may take their own locks, and a
    // source detached meanwhile stays alive until this call ends.
    sources = buses_;  // one retain per attached source, no allocation
    gains = volumes_;
  }
  bool any = false;
  for (const auto& s : sources) any = any || static_cast<bool>(s);
  if (!any) return;

  // A device may ask for more than scratch_ and mix_ hold, so the request is cut into slices; in
  // stereo a slice is kSliceSamples / 2 frames.
  const unsigned sliceFrames = kSliceSamples / static_cast<unsigned>(channels);
  for (unsigned done = 0; done < frames;) {
    const unsigned n = std::min(sliceFrames, frames - done);
    const size_t samples = static_cast<size_t>(n) * static_cast<size_t>(channels);
    std::fill_n(mix_.begin(), samples, 0.0f);
    for (size_t bus = 0; bus < sources.size(); ++bus) {
      if (!sources[bus]) continue;
      // The source must fill all n frames, with silence if need be: scratch_ still holds the
      // previous source's samples and the return value is not looked at.
      sources[bus]->AudioCallbackFillData(scratch_.data(), n, static_cast<unsigned>(channels), 4);
      audioconvert::Accumulate(mix_.data(), scratch_.data(), samples, gains[bus]);
    }
    audioconvert::WriteSlice(mix_.data(), n, channels, buffers, bufferCount, bytesPerSample_, done);
    done += n;
  }
}
