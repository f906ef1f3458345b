#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "screens/BaseUIViewController.h"

// A chat board (the public or the private one) of the room chat subsystem as the room screen
// drives it. Main thread only.

class QVLiveChatWebViewControllerDelegate {
 public:
  virtual ~QVLiveChatWebViewControllerDelegate() = default;
  virtual void webChatPageWithTipsMessage(const std::string& /*text*/) {}
  virtual void webChatPageLoginNeeded() {}
  virtual void webChatPageRequestSongBtnClicked() {}
  virtual void webChatPageClickToShowGiftBroad() {}
};

class QVLiveChatWebViewController : public BaseUIViewController {
 public:
  // Notice types of loadJsData.
  static constexpr int32_t kSystemNotice = 0;
  static constexpr int32_t kGiftNotice = 1;
  static constexpr int32_t kFlowerNotice = 2;
  static constexpr int32_t kEnterNotice = 3;
  static constexpr int32_t kChatLineNotice = 4;

  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) = 0;
  // Renders one room event (a platform::UserInfo or a record) on the board; YES only when the
  // line ran on the loaded page at once.
  virtual bool loadJsData(const std::any& data, int32_t noticeType) = 0;
  virtual void clearChat() = 0;
};
