#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ObserverToken.h"
#include "screens/CommandAlertView.h"

class LiveRoomScreenServices;
class QVLiveManager;
class QVRoomItem;

// What the room does when its connection fails: a lost connection or a room without a chat
// server is tried again after 1, 2, 4 … s (capped), and after too many tries in a row the user
// chooses between leaving and retrying (alert 401); a room that wants a password asks for it
// (alert 402) and reopens the session with it; a room that refuses guests asks them to log in
// (alert 407); any other refusal is shown with its text (alert 401 with one button). A chat-server
// login starts the count of tries again. It is the delegate of its own alerts; the room screen
// hands it the failures and tells it when the room starts and ends. Main thread only; made with
// make() (retries, alerts and notifications hold it weakly).
class RoomReconnector : public CommandAlertViewDelegate, public std::enable_shared_from_this<RoomReconnector> {
 public:
  // Failure types of dealDisconnectFromSrvWithType.
  enum DisconnectType : int32_t { kConnectionLost = 1, kPasswordNeeded = 2, kGuestsRefused = 3, kNoChatServer = 4 };
  // Alert tags.
  static constexpr int32_t kDisconnectAlert = 401;
  static constexpr int32_t kPasswordAlert = 402;
  static constexpr int32_t kGuestLimitedAlert = 407;
  static constexpr int32_t kMediaInfoFailLogAction = 30000004;
  // Retries wait kFirstRetryDelaySeconds, then twice as long each time, at most
  // kMaxRetryDelaySeconds; after kRetriesBeforeAlert tries in a row alert 401 asks.
  static constexpr double kFirstRetryDelaySeconds = 1.0;
  static constexpr double kMaxRetryDelaySeconds = 30.0;
  static constexpr int32_t kRetriesBeforeAlert = 5;

  // What it asks of its screen.
  struct Hooks {
    // The room's requests again (a retry).
    std::function<void()> retry;
    // The user leaves the room.
    std::function<void()> leave;
    // The waiting overlay, while a typed password is tried.
    std::function<void()> showWaiting;
    // The login page (the guest chose to log in).
    std::function<void()> showLoginPage;
    // The room screen is the top of its stack and no alert window lies over it.
    std::function<bool()> isOnTop;
    // The screen's room record (it keeps the typed password).
    std::function<std::shared_ptr<QVRoomItem>()> room;
  };

  static std::shared_ptr<RoomReconnector> make(std::shared_ptr<QVLiveManager> liveManager,
                                               std::shared_ptr<LiveRoomScreenServices> services, Hooks hooks);
  ~RoomReconnector() override;

  // The room's chat-server logins it follows, from the room's start until stop().
  void start();
  // Drops its observation and a retry still pending.
  void stop();

  void dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg);
  // Alert 401: with `msg` its text and one button, without it "exit" / "retry".
  void showDisconnectAlertWithMsg(const std::optional<std::string>& msg);
  // Alert 407 while the room refuses guests and the user is one.
  void showGuestLoginLimitedAlertIfNeeded();
  void resetRetryCount() { connectRetryCount_ = 0; }

  [[nodiscard]] int32_t connectRetryCount() const { return connectRetryCount_; }
  [[nodiscard]] const std::shared_ptr<CommandAlertView>& currentAlertView() const { return currentAlertView_; }

  // Its alerts' answers.
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  void commandAlertView(CommandAlertView& alert, int64_t willDismissWithButtonIndex) override;

  struct Key {
   private:
    friend class RoomReconnector;
    Key() = default;
  };
  RoomReconnector(Key, std::shared_ptr<QVLiveManager> liveManager, std::shared_ptr<LiveRoomScreenServices> services,
                  Hooks hooks);

 private:
  void retryIfNeeded();
  void askPassword();
  void enterPassword(CommandAlertView& alert);
  void logMediaInfoFailure();
  void showDisconnectAlert(const std::string& title, const std::string& firstTitle,
                           const std::optional<std::string>& secondTitle);

  const std::shared_ptr<QVLiveManager> liveManager_;
  const std::shared_ptr<LiveRoomScreenServices> services_;
  const Hooks hooks_;
  platform::ObserverToken loginObserver_;
  std::shared_ptr<CommandAlertView> currentAlertView_;
  std::shared_ptr<CommandAlertView> guestLoginLimitedAlertView_;
  int32_t connectRetryCount_ = 0;
  // Passwords asked for so far (the second prompt says the first was wrong).
  int32_t inputErrorCount_ = 0;
  bool guestLoginLimited_ = false;
};
