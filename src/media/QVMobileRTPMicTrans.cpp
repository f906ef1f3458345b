/*
 * Buffers decoded sound and pictures for one slot and plays them in step. Decoder threads add
 * frames, the audio render call drains the sound and sets audioClock_, and TakeDueVideoFrame holds
 * or drops pictures against that clock. Both consumers also move event_ between playing and
 * stalled. Audio and video each have a lock, and eventLock_ is taken last, inside either; events
 * are raised under it but delivered once the locks are released.
 */
#include "media/QVMobileRTPMicTrans.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/CBaseThread.h"
#include "media/CMediaSettings.h"
#include "media/CQVDataBuf.h"
#include "media/PlayoutEventOutbox.h"
#include "platform/RunLoop.h"

namespace {

// Milliseconds cut to 32 bits wrap after about 49.7 days. Unsigned subtraction still gives the
// right distance across the wrap: 5 - 4294967286 is 15.
uint32_t NowMs32() { return static_cast<uint32_t>(CBaseThread::GetSystemTime()); }

// A frame handed over as const is retained through its count, the one thing that changes.
template <class T>
QVRef<T> RetainConst(const T* frame) {
  return QVRef<T>::Retain(const_cast<T*>(frame));
}

// b - a of two 32-bit time stamps, as a signed distance.
int32_t StampDiff(uint32_t b, uint32_t a) { return static_cast<int32_t>(b - a); }

}  // namespace

QVMobileRTPMicTrans::QVMobileRTPMicTrans(int slot, std::shared_ptr<PlayoutEventOutbox> events)
    : slot_(slot), queuedAudioLimitMs_(CMediaSettings::Get().queuedAudioLimitMs) {
  platform::MutexLock lock(eventLock_);
  events_ = std::move(events);
}

QVMobileRTPMicTrans::~QVMobileRTPMicTrans() = default;

// Also clears up after the render thread: frames it has finished are parked in playedAudio_ and
// released here, even when the new frame is refused.
void QVMobileRTPMicTrans::AddAudioFrame(const QVAudioFrame* frame) {
  if (!frame || !frame->data) return;
  auto ref = RetainConst(frame);          // retained outside the lock; released outside it when refused
  std::vector<QVRef<QVAudioFrame>> gone;  // released after the lock: dropped and played frames
  // Declared after ref and gone, so it is destroyed before them and the frames are freed unlocked.
  platform::MutexLock lock(audioLock_);
  while (!playedAudio_.empty()) gone.push_back(playedAudio_.pop_front());
  if (audioState_ == kSwitchedOff) return;
  const auto newest = static_cast<uint32_t>(ref->timeStamp);
  size_t dropped = 0;
  if (audioQueue_.full()) {
    gone.push_back(audioQueue_.pop_front());
    ++dropped;
  }
  audioQueue_.push_back(std::move(ref));
  // Drops the oldest sound until the queue spans no more than the limit, always keeping the newest
  // frame. With a limit of 500, stamps 1000, 1200 and 1600 lose the first (600 behind) and keep
  // the second (400).
  while (audioQueue_.size() > 1 &&
         StampDiff(newest, static_cast<uint32_t>(audioQueue_.front()->timeStamp)) > queuedAudioLimitMs_) {
    gone.push_back(audioQueue_.pop_front());
    ++dropped;
  }
  droppedAudio_.fetch_add(dropped);
}

void QVMobileRTPMicTrans::AddVideoFrame(const QVVideoFrame* frame) {
  AddVideoFrame(frame, platform::RunLoop::main().now());
}

// Pictures stay in the order they were added and only the front is tested for being due, so due
// times should not go backwards.
void QVMobileRTPMicTrans::AddVideoFrame(const QVVideoFrame* frame, platform::TimePoint due) {
  if (!frame) return;
  auto ref = RetainConst(frame);
  platform::MutexLock lock(videoLock_);
  if (videoState_ == kSwitchedOff) return;
  videoQueue_.push_back(QueuedPicture{std::move(ref), due});
}

// Takes eventLock_ itself, so the caller must not hold it. Raising under the lock keeps the outbox
// in the order in which event_ changed.
void QVMobileRTPMicTrans::SetEventLocked(int event) {
  platform::MutexLock lock(eventLock_);
  event_ = event;
  if (events_) events_->Raise(event, slot_);
}

// Delivers from a copied pointer with eventLock_ free, so a receiver may call back into this
// object.
void QVMobileRTPMicTrans::DeliverEvents() {
  std::shared_ptr<PlayoutEventOutbox> events;
  {
    platform::MutexLock lock(eventLock_);
    events = events_;
  }
  if (events) events->Deliver();
}

void QVMobileRTPMicTrans::SetQVMobileRTPEvent(int event) {
  SetEventLocked(event);
  DeliverEvents();
}

int QVMobileRTPMicTrans::Event() {
  platform::MutexLock lock(eventLock_);
  return event_;
}

// From here on event_ still changes, but nothing more is raised.
void QVMobileRTPMicTrans::DetachEvents() {
  platform::MutexLock lock(eventLock_);
  events_.reset();
}

// Switching on makes the next frame report playing again, even if event_ already says so, and
// suspends stall detection and sync until then. Switching off only refuses new frames; those
// already queued still play out.
void QVMobileRTPMicTrans::SwitchAudio(bool on) {
  platform::MutexLock lock(audioLock_);
  if (on) {
    audioState_ = kOnFirstPending;
    audioFlowing_.store(false);
  } else {
    audioState_ = kSwitchedOff;
  }
}

void QVMobileRTPMicTrans::SwitchVideo(bool on) {
  platform::MutexLock lock(videoLock_);
  if (on) {
    videoState_ = kOnFirstPending;
    videoFlowing_.store(false);
  } else {
    videoState_ = kSwitchedOff;
  }
}

void QVMobileRTPMicTrans::CleanAudioFrames() {
  std::vector<QVRef<QVAudioFrame>> gone;  // released after the lock
  platform::MutexLock lock(audioLock_);
  while (!audioQueue_.empty()) gone.push_back(audioQueue_.pop_front());
  while (!playedAudio_.empty()) gone.push_back(playedAudio_.pop_front());
  // The half-played frame goes too. consumed_ needs no reset, as it is zeroed when the next frame
  // is taken.
  gone.push_back(std::move(current_));
}

void QVMobileRTPMicTrans::CleanVideoFrames() {
  std::deque<QueuedPicture> gone;
  platform::MutexLock lock(videoLock_);
  gone.swap(videoQueue_);
}

size_t QVMobileRTPMicTrans::QueuedAudioFrames() {
  platform::MutexLock lock(audioLock_);
  return audioQueue_.size();
}

size_t QVMobileRTPMicTrans::QueuedVideoFrames() {
  platform::MutexLock lock(videoLock_);
  return videoQueue_.size();
}

// Copies bytes across frame borders until the request is full, padding with silence. For 480
// stereo float frames it needs 3840 bytes: with 1000 left in current_, it takes those, then 2840
// from the next frame, and consumed_ becomes 2840. The result is the full size, silence included.
unsigned QVMobileRTPMicTrans::AudioCallbackFillData(float* buffer, unsigned frames, unsigned channels,
                                                    unsigned bytesPerSample) {
  const size_t wanted = static_cast<size_t>(frames) * channels * bytesPerSample;
  auto* out = reinterpret_cast<unsigned char*>(buffer);
  size_t written = 0;
  while (written < wanted) {
    bool raised = false;
    bool ended = false;
    {
      platform::MutexLock lock(audioLock_);
      if (!current_) {
        if (!audioQueue_.empty()) {
          current_ = audioQueue_.pop_front();
          audioFlowing_.store(true);
          {
            platform::MutexLock events(eventLock_);
            // Sound ends a no-audio state or confirms a fresh switch-on. In the other states a
            // frame plays without changing the event; leaving those is up to the first picture.
            if (event_ == kQVMobileRTPEventNoAudio ||
                (event_ == kQVMobileRTPEventPlaying && audioState_ == kOnFirstPending)) {
              audioState_ = kOnReported;
              event_ = kQVMobileRTPEventPlaying;
              if (events_) events_->Raise(event_, slot_);
              raised = true;
            }
          }
          lastAudioTime_.store(NowMs32());
          // The clock moves once per frame, to the stamp of the frame that starts playing.
          audioClock_.store(static_cast<uint32_t>(current_->timeStamp));
          consumed_ = 0;
        } else if (audioFlowing_.load() && NowMs32() - lastAudioTime_.load() >= kStallMs) {
          // No frame has been taken for kStallMs and the queue is dry. Playing becomes no-audio,
          // and no-video becomes neither.
          platform::MutexLock events(eventLock_);
          if (event_ == kQVMobileRTPEventNoVideo || event_ == kQVMobileRTPEventPlaying) {
            event_ = event_ == kQVMobileRTPEventNoVideo ? kQVMobileRTPEventNeither : kQVMobileRTPEventNoAudio;
            if (events_) events_->Raise(event_, slot_);
            raised = true;
          }
          // Makes the stall count once, and stops pictures from waiting for a clock that no longer
          // moves.
          audioFlowing_.store(false);
        }
      }
      if (!current_) {
        std::memset(out + written, 0, wanted - written);
        written = wanted;
        ended = true;
      } else {
        const CQVDataBuf& data = *current_->data;
        const size_t left = static_cast<size_t>(data.GetLength() - consumed_);
        const size_t n = std::min(left, wanted - written);
        std::memcpy(out + written, data.GetBuffer() + consumed_, n);
        written += n;
        // Also true for an empty frame (0 of 0 bytes), which is retired at once, so the loop
        // cannot get stuck on it.
        if (n == left) {
          // Parked, not released: the last reference may be ours, and a release here would free.
          // The ring has room for every frame that left the queue; a full one would mean the
          // producer has stopped, and then the release happens here after all.
          if (!playedAudio_.push_back(std::move(current_))) current_.reset();
        } else {
          consumed_ += static_cast<int>(n);
        }
      }
    }
    if (raised) DeliverEvents();
    if (ended) break;
  }
  return static_cast<unsigned>(wanted);
}

// Gives out at most one picture per call, dropping late ones on the way. If the window were 100
// and the sound at 5000, a picture stamped 5150 would wait, 4850 would be dropped and 5050 shown.
SharedVideoFrame QVMobileRTPMicTrans::TakeDueVideoFrame(platform::TimePoint now) {
  QVRef<QVVideoFrame> due;
  std::vector<QVRef<QVVideoFrame>> late;  // released after the lock
  bool raised = false;
  {
    platform::MutexLock lock(videoLock_);
    // videoFlowing_ is set only when a picture is given out, so the first one after a switch-on is
    // shown whatever its distance from the sound.
    const bool synced = videoFlowing_.load() && audioFlowing_.load();
    const uint32_t audioClock = audioClock_.load();
    // How far a picture is ahead of the sound (0 while the two do not both flow).
    auto ahead = [&](const QueuedPicture& p) {
      return synced ? StampDiff(static_cast<uint32_t>(p.frame->timeStamp), audioClock) : 0;
    };
    while (!videoQueue_.empty()) {
      QueuedPicture& head = videoQueue_.front();
      if (head.due > now) break;                 // not yet
      if (ahead(head) > kAvSyncWindowMs) break;  // the picture waits for the sound
      const bool behindSound = ahead(head) < -kAvSyncWindowMs;
      // The head gives way only to a successor that could be shown now; one still waiting for the
      // sound does not push it out.
      const bool superseded =
          videoQueue_.size() > 1 && videoQueue_[1].due <= now && ahead(videoQueue_[1]) <= kAvSyncWindowMs;
      if (behindSound || superseded) {  // late: a newer picture is due, or the sound has passed it
        late.push_back(std::move(head.frame));
        videoQueue_.pop_front();
        continue;
      }
      due = std::move(head.frame);
      videoQueue_.pop_front();
      videoFlowing_.store(true);
      platform::MutexLock events(eventLock_);
      if (event_ == kQVMobileRTPEventNeither || event_ == kQVMobileRTPEventPlayRequested) {
        event_ = kQVMobileRTPEventPlaying;
        videoState_ = kOnReported;
      } else if (event_ == kQVMobileRTPEventNoVideo) {
        event_ = kQVMobileRTPEventPlaying;
      } else if (event_ == kQVMobileRTPEventPlaying && videoState_ == kOnFirstPending) {
        videoState_ = kOnReported;
      } else {
        // Nothing new to report: this leaves the loop past the Raise, and the picture is still
        // returned.
        break;
      }
      if (events_) events_->Raise(event_, slot_);
      raised = true;
      break;
    }
    // An empty queue is required: a picture that is not yet due or waits for the sound is no
    // stall.
    if (!due && videoQueue_.empty() && videoFlowing_.load() && NowMs32() - lastVideoTime_.load() >= kStallMs) {
      platform::MutexLock events(eventLock_);
      if (event_ == kQVMobileRTPEventNoAudio || event_ == kQVMobileRTPEventPlaying) {
        event_ = event_ == kQVMobileRTPEventNoAudio ? kQVMobileRTPEventNeither : kQVMobileRTPEventNoVideo;
        if (events_) events_->Raise(event_, slot_);
        raised = true;
      }
      videoFlowing_.store(false);
    }
  }
  if (raised) DeliverEvents();
  return ShareVideoFrame(std::move(due));
}

// Tells the caller when TakeDueVideoFrame is next worth calling: at the head's due time, after a
// short retry if the head is already due, or when a stall would be noticed. No value means there
// is nothing to wait for until another picture arrives.
std::optional<platform::TimePoint> QVMobileRTPMicTrans::NextVideoCheck(platform::TimePoint now) {
  platform::MutexLock lock(videoLock_);
  if (!videoQueue_.empty()) {
    const platform::TimePoint head = videoQueue_.front().due;
    return head > now ? head : now + std::chrono::milliseconds(kSoundWaitRetryMs);
  }
  if (!videoFlowing_.load()) return std::nullopt;
  // The stall is timed on the engine's clock; both clocks run at the same rate.
  const int64_t left = int64_t{kStallMs} - static_cast<int32_t>(NowMs32() - lastVideoTime_.load());
  // If the last time noted is 300 ms old, the check falls kStallMs - 300 from now; an overdue one
  // is clamped to now.
  return now + std::chrono::milliseconds(std::max<int64_t>(left, 0));
}
