#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"

namespace platform::ui {
class Button;
}
class LiveRoomScreenServices;
class QVLiveChatWebViewController;
class QVLiveManager;
class SendMessageItem;
struct SkippedChatLines;
struct RoomViewModel;

// The room's lines on its two chat boards: received chat lines, system messages, gifts, flowers and
// entries each go to their board; the private board's unread badge counts what arrives there while
// another tab shows; the public board greets the user (the welcome line) before its first room
// notice and again after a login in the room. What a system message asks of the screen besides its
// line (alerts, a toast, the audience tab) goes through hooks. It holds the boards and the badge
// weakly (the screen's views own them) and keeps the badge's count in the room state, so views
// built again show it. Main thread only; made with make() (notifications hold it weakly).
class RoomChatLines : public std::enable_shared_from_this<RoomChatLines> {
 public:
  // The line a board shows where received lines were dropped unseen.
  static constexpr char kSkippedLinesMark[] = "…";
  // The sanctions a system message announces.
  enum class Sanction { kKicked, kMuted };

  // What it asks of its screen.
  struct Hooks {
    // A notice the user confirms (one button), its text as the message.
    std::function<void(const std::string& text)> notice;
    // A notice the user confirms, its text as the title.
    std::function<void(const std::string& text)> titledNotice;
    // The user was put out of the room or muted; `text` is the server's.
    std::function<void(Sanction, const std::string& text)> sanctioned;
    // A short text that goes by itself.
    std::function<void(const std::string& text)> toast;
    // The audience changed (a sanction, a manager appointed): its tab shows it anew.
    std::function<void()> audienceChanged;
  };

  static std::shared_ptr<RoomChatLines> make(std::shared_ptr<QVLiveManager> liveManager,
                                             std::shared_ptr<LiveRoomScreenServices> services,
                                             std::shared_ptr<RoomViewModel> viewModel, Hooks hooks);

  // The boards and the badge of a build of the views; the badge shows what the room state still
  // counts, without counting a line.
  void attach(const std::shared_ptr<QVLiveChatWebViewController>& publicBoard,
              const std::shared_ptr<QVLiveChatWebViewController>& privateBoard,
              const std::shared_ptr<platform::ui::Button>& badge);
  // The room's events it writes, from the room's start until stop().
  void start();
  // Drops its observations; the boards forget the room's lines and the badge hides.
  void stop();

  // A chat line on the board of its kind; a private one always marks the badge.
  void showChatMessageWithSendMessageItem(const std::shared_ptr<const SendMessageItem>& item);
  // A system line of the room's own (the song-request room's) on the public board.
  void showRoomLine(const platform::UserInfo& line);
  // Hidden: the badge hides and its count starts again; shown: it counts one more line.
  void loadNewMessageAlertViewWithHidden(bool hidden);

  struct Key {
   private:
    friend class RoomChatLines;
    Key() = default;
  };
  RoomChatLines(Key, std::shared_ptr<QVLiveManager> liveManager, std::shared_ptr<LiveRoomScreenServices> services,
                std::shared_ptr<RoomViewModel> viewModel, Hooks hooks);

 private:
  void observe(const char* name, void (RoomChatLines::*handler)(const platform::Notification&));
  void onReceivedGotNewMessageNotification(const std::shared_ptr<const SendMessageItem>& item);
  void onChatLinesSkipped(const SkippedChatLines& skipped);
  void onReceiveGotNewSystemMessageNotification(const platform::Notification& n);
  void writeWelcomeLineIfNeeded();
  void onReceivePresentGoodsNotification(const platform::Notification& n);
  void onReceivePresentFlowersNotification(const platform::Notification& n);
  void onReceiveUserEnterNotification(const platform::Notification& n);
  void onReceiveSendDailyGiftNotice(const platform::Notification& n);
  void restoreNewMessageBadge();
  // A line the private board took while another tab shows counts on the badge.
  void markUnreadIfHidden(bool took);
  // The current user was made a temporary manager (system message 4 of manager kind 1).
  [[nodiscard]] static bool appointsCurrentUser(const platform::UserInfo& dict);

  const std::shared_ptr<QVLiveManager> liveManager_;
  const std::shared_ptr<LiveRoomScreenServices> services_;
  const std::shared_ptr<RoomViewModel> viewModel_;
  const Hooks hooks_;
  std::weak_ptr<QVLiveChatWebViewController> publicBoard_;
  std::weak_ptr<QVLiveChatWebViewController> privateBoard_;
  std::weak_ptr<platform::ui::Button> badge_;
  std::vector<platform::ObserverToken> observers_;
  // The login state the welcome line saw last.
  bool isLogin_ = false;
  // The welcome line was written; for the screen's life, across in-place switches.
  bool isShowCustomWelcomeWord_ = false;
};
