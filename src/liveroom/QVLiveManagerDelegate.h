#pragma once

#include <cstdint>

#include "liveroom/LiveMediaEngine.h"
#include "platform/Notification.h"

// What the live manager tells the room's video area, per slot, on the main thread. Every
// method is optional and does nothing by default; views are the engine's per-slot views (null
// while the engine is stopped).
class QVLiveManagerDelegate {
 public:
  using VideoView = LiveMediaEngine::VideoView;

  virtual ~QVLiveManagerDelegate() = default;

  // True when the delegate answers didGotPlayerID with playWithPlayID; otherwise the manager
  // plays a slot itself, and a retry after no media is not sent.
  [[nodiscard]] virtual bool respondsToDidGotPlayerID() const { return false; }
  virtual void didGotPlayerID(int64_t /*playerID*/, bool /*isShowingMic*/, uint64_t /*micIndex*/, bool /*isRetry*/) {}
  virtual void didFinishedInitPlayer(int32_t /*micIndex*/) {}
  virtual void didGotVideoReadyForVideoView(const VideoView& /*view*/, int64_t /*micIndex*/) {}
  virtual void didVideoStartToRenderForPlayerID(int64_t /*playerID*/, const VideoView& /*view*/, int64_t /*micIndex*/) {
  }
  virtual void didLostPlayerVideoView(const VideoView& /*view*/, int32_t /*micIndex*/) {}
  virtual void didNoMedia(int32_t /*micIndex*/) {}
  virtual void noUserOnMicFor(int32_t /*micIndex*/) {}
  virtual void didNeedRecoverPlay(int32_t /*micIndex*/, const VideoView& /*view*/, bool /*isPlaying*/) {}
  virtual void didDisconnectCASSessionWithDict(const platform::UserInfo& /*dict*/) {}
  virtual void didEnterBackground(int32_t /*micIndex*/) {}
  virtual void didEnterForeground(int32_t /*micIndex*/) {}
  virtual void didEnableVideoPlayer(const VideoView& /*view*/, int64_t /*micIndex*/) {}
};
