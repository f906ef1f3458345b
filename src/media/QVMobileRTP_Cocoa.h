#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "media/QVMobileRTP.h"
#include "media/QVMobileRTPTypes.h"

class PlayoutEventOutbox;
class QVMovieGLView_Cocoa;

// The media engine as the rest of the application sees it: one per chat-server session. It
// takes the room's identity, the media server and per-slot configuration and speaker, plays
// and closes slots 0..2, switches their audio and video, owns one video view per slot, which
// it drives with a 30 ms video tick, and reports each slot's QVMobileRTPEvent to its delegate.
//
// Threads: everything, the delegate calls included, runs on the main thread. Events decided
// on the audio render thread reach the main thread through asynchronous posts (never a
// synchronous hand-off, which could deadlock with the main thread stopping the audio
// output); every report, wherever it was raised, reaches the delegate in the order it was
// raised. The video tick is a one-shot main-loop call rescheduled after each run, holding the
// facade weakly. Made with create(), since posts and the tick hold it weakly.
class QVMobileRTP_Cocoa : public std::enable_shared_from_this<QVMobileRTP_Cocoa> {
 public:
  static constexpr int kSlotCount = QVMobileRTP::kSlotCount;
  static constexpr int kVideoTickMs = 30;
  // Each view at creation, in points.
  static constexpr int kViewWidth = 320;
  static constexpr int kViewHeight = 240;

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
  std::shared_ptr<QVMovieGLView_Cocoa> getPresentMoviewViewWithMicIndex(int micIndex);

  // Reports an event for a slot (main thread), after every event raised before it.
  void setRTPCocoaEvent(int event, int micIndex);

  bool keepLoopToTickVideoFrame() const { return keepLoopToTickVideoFrame_; }
  QVMobileRTP& bridge() { return *qvMobileRTP_; }

 private:
  QVMobileRTP_Cocoa() = default;
  void reportEvent(int event, int micIndex);  // delivery of one event, main thread
  void loadInitMobileRTPIfAvailable();
  void setReadyStatusIfAvailableWithMicIndex(int micIndex);
  void setAllMicReadyStatusIfAvailable();
  void startTickVideoFrameLoop();
  void stopTickVideoFrameLoop() { keepLoopToTickVideoFrame_ = false; }
  void tickVideoFrame();

  std::weak_ptr<QVMobileRTPCocoaDelegate> delegate_;
  std::optional<std::string> roomId_, userId_, passwordMD5_, userNickName_, cmsAddr_, cmsPort_, sessionKey_;
  const int videoWidthScale_ = 4;
  const int videoHeightScale_ = 3;
  const int cutVideoBaseSide_ = 1;
  bool keepLoopToTickVideoFrame_ = false;

  std::shared_ptr<PlayoutEventOutbox> events_;
  std::unique_ptr<QVMobileRTP> qvMobileRTP_;
  std::map<int, RTPMediaConfigItem> configItemsDict_;
  std::map<int, RTPMicItem> micUserItemsDict_;
  std::map<int, int> rtpCocoaEventsDict_;
  std::map<int, int> previousRtpCocoaEventsDict_;
  std::map<int, std::shared_ptr<QVMovieGLView_Cocoa>> presentMoviewViewsDict_;
};
