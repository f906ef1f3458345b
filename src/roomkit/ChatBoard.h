#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/Notification.h"
#include "screens/BaseUIViewController.h"
#include "signalling/PresentFlowerItem.h"
#include "signalling/SendMessageItem.h"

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

// What a board line is; the values are the board's own notice codes.
enum class ChatBoardNotice : int32_t { kSystem = 0, kGift = 1, kFlower = 2, kEnter = 3, kChatLine = 4 };

// One room event for a board: system, gift and entry lines come as the room's event dictionaries,
// flowers and chat lines as their records (never changed once handed over).
struct ChatBoardLine {
  using Data = std::variant<platform::UserInfo, std::shared_ptr<const PresentFlowerItem>,
                            std::shared_ptr<const SendMessageItem>>;
  ChatBoardNotice notice = ChatBoardNotice::kSystem;
  Data data;
};

class QVLiveChatWebViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) = 0;
  // Renders one room event on the board; YES only when the line ran on the loaded page at once.
  virtual bool loadJsData(const ChatBoardLine& line) = 0;
  virtual void clearChat() = 0;
};
