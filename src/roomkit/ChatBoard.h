#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/Notification.h"
#include "platform/ui/View.h"
#include "screens/BaseUIWebViewController.h"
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
  // What of the room screen a board's links use: the screen's main view (the user pop goes
  // there), the view holding the tab strip and the boards (the pop's point is measured from its
  // top), and the room's recharge entry.
  [[nodiscard]] virtual std::shared_ptr<platform::ui::View> viewMainBackground() const { return nullptr; }
  [[nodiscard]] virtual std::shared_ptr<platform::ui::View> viewChatBackground() const { return nullptr; }
  virtual void enterRechargePage() {}
};

// Posted by the room screen whenever its number of video players changes; object: that number as
// decimal text. The boards write arrivals and departures differently in a one-player room.
inline constexpr char kIsSingleMicRoom[] = "kIsSingleMicRoom";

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

// A board is a web screen: the room chat's page in a web view.
class QVLiveChatWebViewController : public BaseUIWebViewController {
 public:
  using BaseUIWebViewController::BaseUIWebViewController;
  virtual void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) = 0;
  // Renders one room event on the board; YES only when the line ran on the loaded page at once.
  virtual bool loadJsData(const ChatBoardLine& line) = 0;
  virtual void clearChat() = 0;
};
