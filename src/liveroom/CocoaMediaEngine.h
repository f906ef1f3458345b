#pragma once

#include <memory>

#include "liveroom/LiveMediaEngine.h"
#include "liveroom/PerformerVideoViews.h"
#include "media/QVMobileRTP_Cocoa.h"

// The real engine facade behind LiveMediaEngine; it passes the facade's events on to its own
// delegate. The performers' views and their display tick are the video area's
// (PerformerVideoViews), the sink the facade hands its pictures to. Main thread only (as the
// facade).
class CocoaMediaEngine : public LiveMediaEngine,
                         public QVMobileRTPCocoaDelegate,
                         public std::enable_shared_from_this<CocoaMediaEngine> {
 public:
  // `makeLibrary` null: the real media library.
  static std::shared_ptr<CocoaMediaEngine> create(QVMobileRTP::LibraryFactory makeLibrary = nullptr);

  void setDelegate(std::weak_ptr<LiveMediaEngineDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setRoomId(std::string roomId) override { facade_->setRoomId(std::move(roomId)); }
  void setUserId(std::string userId) override { facade_->setUserId(std::move(userId)); }
  void setUserNickName(std::optional<std::string> nick) override { facade_->setUserNickName(std::move(nick)); }
  void setPasswordMD5(std::string md5) override { facade_->setPasswordMD5(std::move(md5)); }
  void setSessionKey(std::string key) override { facade_->setSessionKey(std::move(key)); }
  void setConfigItem(const RTPMediaConfigItem& item, int micIndex) override { facade_->setConfigItem(item, micIndex); }
  void setCmsAddr(std::string addr) override { facade_->setCmsAddr(std::move(addr)); }
  void setCmsPort(std::string port) override { facade_->setCmsPort(std::move(port)); }
  void setMicUserItem(const RTPMicItem& item, int micIndex) override { facade_->setMicUserItem(item, micIndex); }
  void playWithMicIndex(int micIndex) override;
  void closeWithMicIndex(int micIndex) override;
  void closeMobileRTP() override { facade_->closeMobileRTP(); }
  void switchAudio(bool on, int micIndex) override { facade_->switchAudio(on, micIndex); }
  void switchVideo(bool on, int micIndex) override { facade_->switchVideo(on, micIndex); }
  void switchAllAudio(bool on) override { facade_->switchAllAudio(on); }
  void switchAllVideo(bool on) override { facade_->switchAllVideo(on); }
  int getRTPCocoaEventWithMicIndex(int micIndex) const override {
    return facade_->getRTPCocoaEventWithMicIndex(micIndex);
  }
  VideoView getPresentMoviewViewWithMicIndex(int micIndex) override { return views_->view(micIndex); }

  void qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa& facade, int previousEvent, int currentEvent,
                                   int micIndex) override;

  QVMobileRTP_Cocoa& facade() { return *facade_; }
  PerformerVideoViews& videoViews() { return *views_; }

  CocoaMediaEngine() = default;  // made through create(), which links the facade

 private:
  std::shared_ptr<QVMobileRTP_Cocoa> facade_;
  std::shared_ptr<PerformerVideoViews> views_;
  std::weak_ptr<LiveMediaEngineDelegate> delegate_;
};
