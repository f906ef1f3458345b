#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/QVMobileRTPTypes.h"

class QVMovieGLView_Cocoa;

// Hears each slot's engine event (QVMobileRTPEvent), on the main thread.
class LiveMediaEngineDelegate {
 public:
  virtual ~LiveMediaEngineDelegate() = default;
  virtual void mediaEngineEventChange(int previousEvent, int currentEvent, int micIndex) = 0;
};

// The media engine facade as the live manager drives it: identity, server and per-slot
// configuration and speaker in, play / close / switches per slot, one video view per slot.
// CocoaMediaEngine puts the real QVMobileRTP_Cocoa behind it; unit tests a recording double.
//
// Threads: main thread only, the delegate's events included.
class LiveMediaEngine {
 public:
  using VideoView = std::shared_ptr<QVMovieGLView_Cocoa>;

  virtual ~LiveMediaEngine() = default;

  virtual void setDelegate(std::weak_ptr<LiveMediaEngineDelegate> delegate) = 0;
  virtual void setRoomId(std::string roomId) = 0;
  virtual void setUserId(std::string userId) = 0;
  virtual void setUserNickName(std::optional<std::string> nick) = 0;
  virtual void setPasswordMD5(std::string md5) = 0;
  virtual void setSessionKey(std::string key) = 0;
  virtual void setConfigItem(const RTPMediaConfigItem& item, int micIndex) = 0;
  virtual void setCmsAddr(std::string addr) = 0;
  virtual void setCmsPort(std::string port) = 0;
  virtual void setMicUserItem(const RTPMicItem& item, int micIndex) = 0;
  virtual void playWithMicIndex(int micIndex) = 0;
  virtual void closeWithMicIndex(int micIndex) = 0;
  virtual void closeMobileRTP() = 0;
  virtual void switchAudio(bool on, int micIndex) = 0;
  virtual void switchVideo(bool on, int micIndex) = 0;
  virtual void switchAllAudio(bool on) = 0;
  virtual void switchAllVideo(bool on) = 0;
  [[nodiscard]] virtual int getRTPCocoaEventWithMicIndex(int micIndex) const = 0;
  virtual VideoView getPresentMoviewViewWithMicIndex(int micIndex) = 0;
};
