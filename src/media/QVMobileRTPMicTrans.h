#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "media/FixedRing.h"
#include "media/QVAudioManager.h"
#include "media/QVMobileRTPTypes.h"
#include "media/QVMovieFrame.h"
#include "media/QVRef.h"
#include "media/VideoFrameSink.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"

class PlayoutEventOutbox;

// The playout object of one microphone slot: queues the slot's decoded frames, hands audio
// bytes to the audio output and, when the display tick asks, the picture due now (by the time
// it fell due, kept within 300 ms of the audio), detects 5 s stalls and decides the slot's
// events.
//
// Threads:
// - AddAudioFrame / AddVideoFrame / NoteAudioArrival / NoteVideoArrival: the media library's
//   render threads (through the engine bridge).
// - AudioCallbackFillData: the audio render thread, with the object retained for the call.
// - TakeDueVideoFrame, NextVideoCheck, Switch*, SetQVMobileRTPEvent, DetachEvents: the main
//   thread.
// The audio render thread never frees memory: the audio queue is a ring allocated once, and
// a frame it has played is parked in a second ring and released by the next AddAudioFrame or
// CleanAudioFrames (the render threads or main), never on the audio thread.
// The audio lock guards the audio queue, the current buffer and the audio state; the video
// lock the video queue and the video state; the event lock (taken inside either) the event
// and the outbox. Events are queued under the event lock and delivered after every lock is
// released. The audio clock and the flowing flags are single atomic values.
//
// Time stamps are the sender's 32-bit millisecond clock and are compared by 32-bit
// differences, so the wrap of the clock does not disturb the ordering.
class QVMobileRTPMicTrans : public IQVAudioManager_DataSource {
 public:
  // Audio and video more than this apart wait for (or are dropped behind) the other.
  static constexpr int32_t kAvSyncWindowMs = 300;
  // No frame for this long while frames had been flowing is a stall.
  static constexpr uint32_t kStallMs = 5000;
  // Audio frames the queue holds at most: 5.4 s of 1024-sample frames at 48 kHz, far beyond
  // the queued-sound bound; a full queue drops its oldest frame to take a new one.
  static constexpr size_t kAudioQueueSlots = 256;
  // A due picture held back by the sound is looked at again this much later.
  static constexpr int kSoundWaitRetryMs = 10;

  // Switch states.
  enum : int32_t { kSwitchedOff = 0, kOnFirstPending = 1, kOnReported = 2 };

  QVMobileRTPMicTrans(int slot, std::shared_ptr<PlayoutEventOutbox> events);

  // Sound queued further behind the newest frame than CMediaSettings::queuedAudioLimitMs is
  // dropped from the head: the output drains at its own clock, which may run slower than the
  // sender's (a sound card's drift, a paced device late under load); unbounded, each
  // millisecond it lags would stay queued for good and, through the sync window, hold the
  // pictures back too.
  void AddAudioFrame(const QVAudioFrame* frame);
  // `due`: when the picture is to be shown, on the main loop's clock; by default now (the
  // render pull hands each frame on when it falls due).
  void AddVideoFrame(const QVVideoFrame* frame);
  void AddVideoFrame(const QVVideoFrame* frame, platform::TimePoint due);
  void NoteAudioArrival(uint32_t nowMs) { lastAudioTime_.store(nowMs); }
  void NoteVideoArrival(uint32_t nowMs) { lastVideoTime_.store(nowMs); }

  void SetQVMobileRTPEvent(int event);
  int Event();
  void SwitchAudio(bool on);
  void SwitchVideo(bool on);
  void CleanAudioFrames();
  void CleanVideoFrames();
  // No events are raised from now on (the slot was closed; a render call may still run).
  void DetachEvents();
  int Slot() const { return slot_; }

  // IQVAudioManager_DataSource
  void SetAudioBusNumber(int bus) override { bus_.store(bus); }
  int GetAudioBusNumber() override { return bus_.load(); }
  unsigned AudioCallbackFillData(float* buffer, unsigned frames, unsigned channels, unsigned bytesPerSample) override;

  // The picture due at `now`, or null. Of the pictures due, the newest the sound lets through
  // wins; the older ones are late and dropped. Pictures more than the sync window ahead of the
  // sound wait, those as far behind it are dropped.
  SharedVideoFrame TakeDueVideoFrame(platform::TimePoint now);
  // When TakeDueVideoFrame has something to do next: the next queued picture's due time (a
  // picture waiting for the sound: a retry shortly), or while pictures flow and none is queued,
  // the moment their absence becomes a stall. Null: nothing until a picture is queued.
  std::optional<platform::TimePoint> NextVideoCheck(platform::TimePoint now);

  size_t QueuedAudioFrames();
  size_t QueuedVideoFrames();
  // Audio frames dropped so far because they were queued too far behind (any thread).
  [[nodiscard]] uint64_t DroppedAudioFrames() const { return droppedAudio_.load(); }

 protected:
  ~QVMobileRTPMicTrans() override;

 private:
  void SetEventLocked(int event);  // takes the event lock
  void DeliverEvents();

  const int slot_;
  const int32_t queuedAudioLimitMs_;
  std::atomic<int> bus_{-1};

  platform::Mutex eventLock_;
  int event_ GUARDED_BY(eventLock_) = kQVMobileRTPEventNotReady;
  std::shared_ptr<PlayoutEventOutbox> events_ GUARDED_BY(eventLock_);

  std::atomic<bool> audioFlowing_{false};
  std::atomic<bool> videoFlowing_{false};
  std::atomic<uint32_t> lastAudioTime_{0};
  std::atomic<uint32_t> lastVideoTime_{0};
  std::atomic<uint32_t> audioClock_{0};  // time stamp of the audio frame playing now
  std::atomic<uint64_t> droppedAudio_{0};

  platform::Mutex audioLock_;
  int32_t audioState_ GUARDED_BY(audioLock_) = kOnFirstPending;
  FixedRing<QVRef<QVAudioFrame>> audioQueue_ GUARDED_BY(audioLock_){kAudioQueueSlots};
  // Frames played on the audio thread, waiting to be released elsewhere. One more slot than
  // the queue: every frame in it came out of the queue, plus the one that was playing.
  FixedRing<QVRef<QVAudioFrame>> playedAudio_ GUARDED_BY(audioLock_){kAudioQueueSlots + 1};
  QVRef<QVAudioFrame> current_ GUARDED_BY(audioLock_);  // the frame whose bytes are being played
  int consumed_ GUARDED_BY(audioLock_) = 0;

  platform::Mutex videoLock_;
  int32_t videoState_ GUARDED_BY(videoLock_) = kOnFirstPending;
  struct QueuedPicture {
    QVRef<QVVideoFrame> frame;
    platform::TimePoint due;
  };
  std::deque<QueuedPicture> videoQueue_ GUARDED_BY(videoLock_);
};
