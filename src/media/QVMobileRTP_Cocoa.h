#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "media/QVMobileRTP.h"
#include "media/QVMobileRTPTypes.h"
#include "media/VideoFrameSink.h"
#include "platform/Clock.h"

class PlayoutEventOutbox;

// The media engine as the rest of the application sees it: one per chat-server session. It
// takes the room's identity, the media server and per-slot configuration and speaker, plays
// and closes slots 0..2, switches their audio and video, hands each slot's decoded pictures
// to a frame sink when they fall due and reports each slot's QVMobileRTPEvent to its
// delegate. It owns no view and no tick: the sink (the live room's video area) draws, on a
// display tick of its own that asks handDueVideoFrames for the pictures due.
//
// Threads: everything, the delegate and sink calls included, runs on the main thread. Events
// decided on the audio render thread reach the main thread through asynchronous posts (never
// a synchronous hand-off, which could deadlock with the main thread stopping the audio
// output); every report, wherever it was raised, reaches the delegate in the order it was
// raised. A picture queued on a render thread wakes the sink through one post (coalesced
// until it has run), holding the facade weakly. Made with create(), since posts hold it weakly.
class QVMobileRTP_Cocoa : public std::enable_shared_from_this<QVMobileRTP_Cocoa> {
 public:
  static constexpr int kSlotCount = QVMobileRTP::kSlotCount;

  // `makeLibrary` null: the real media library.
  static std::shared_ptr<QVMobileRTP_Cocoa> create(QVMobileRTP::LibraryFactory makeLibrary = nullptr);
  ~QVMobileRTP_Cocoa();
  QVMobileRTP_Cocoa(const QVMobileRTP_Cocoa&) = delete;
  QVMobileRTP_Cocoa& operator=(const QVMobileRTP_Cocoa&) = delete;

  void setDelegate(std::weak_ptr<QVMobileRTPCocoaDelegate> delegate) { delegate_ = std::move(delegate); }

  void setRoomId(std::string roomId);
  void setUserId(std::string userId);
  void setPasswordMD5(std::string md5);
  void setUserNickName(std::optional<std::string> nick);
  void setSessionKey(std::string key);
  void setCmsAddr(std::string addr);
  void setCmsPort(std::string port);

  bool setConfigItem(const RTPMediaConfigItem& item, int micIndex);
  bool setMicUserItem(const RTPMicItem& item, int micIndex);
  bool playWithMicIndex(int micIndex);
  bool closeWithMicIndex(int micIndex);
  bool closeMobileRTP();
  void switchAudio(bool on, int micIndex);
  void switchVideo(bool on, int micIndex);
  void switchAllAudio(bool on);
  void switchAllVideo(bool on);
  int getRTPCocoaEventWithMicIndex(int micIndex) const;

  // Held weakly; told when pictures were queued.
  void setVideoFrameSink(std::weak_ptr<VideoFrameSink> sink) { videoSink_ = std::move(sink); }
  // The display tick's call: hands each playing slot's picture due at `now` (main loop's clock)
  // to the sink and answers when to call again (null: when the sink is next told of pictures).
  std::optional<platform::TimePoint> handDueVideoFrames(platform::TimePoint now);

  // Reports an event for a slot (main thread), after every event raised before it.
  void setRTPCocoaEvent(int event, int micIndex);

  QVMobileRTP& bridge() { return *qvMobileRTP_; }

 private:
  QVMobileRTP_Cocoa() = default;
  void reportEvent(int event, int micIndex);  // delivery of one event, main thread
  void loadInitMobileRTPIfAvailable();
  void setReadyStatusIfAvailableWithMicIndex(int micIndex);
  void setAllMicReadyStatusIfAvailable();
  void videoFramesQueued();

  std::weak_ptr<QVMobileRTPCocoaDelegate> delegate_;
  std::optional<std::string> roomId_, userId_, passwordMD5_, userNickName_, cmsAddr_, cmsPort_, sessionKey_;
  std::weak_ptr<VideoFrameSink> videoSink_;

  std::shared_ptr<PlayoutEventOutbox> events_;
  std::unique_ptr<QVMobileRTP> qvMobileRTP_;
  std::map<int, RTPMediaConfigItem> configItemsDict_;
  std::map<int, RTPMicItem> micUserItemsDict_;
  std::map<int, int> rtpCocoaEventsDict_;
  std::map<int, int> previousRtpCocoaEventsDict_;
};
