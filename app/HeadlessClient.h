#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui
class BaseUIViewController;
class CoinPurchaseWalk;
class MainJobSteps;
class QVLiveRoomViewController;
class QVNavigationController;

// The client's start-up, server side, and its road into one room: the init request, the
// room-query server list, the first index page, then the room screen of the chosen room pushed
// on the root stack of the key window (the desktop window's, or one of its own when headless).
// The room screen looks the room up, logs in to its chat server and plays its microphones; the
// client prints the look-up, the login, the room's members, microphones and chat lines, and
// writes PNG snapshots of the key window after the entry, once the video plays and after the
// first gift (in Documents/snapshots of the sandbox), saying where. Once in the room it buys coins
// from the room's recharge page (CoinPurchaseWalk), with snapshots of the coin list and of the
// success alert. Prints what it does; each
// step that fails, runs out of its own time or is still under way when the run ends is printed
// as "<step> failed: <reason>". Main thread only.
class HeadlessClient : public std::enable_shared_from_this<HeadlessClient> {
 public:
  struct Options {
    std::string baseUrl;
    std::optional<std::string> roomId;  // none: the first room of the index page
  };

  explicit HeadlessClient(Options options);
  ~HeadlessClient();

  void start();
  // Ends the run: leaves the room (the screen is popped, the players and the chat session
  // close), cancels the requests under way, closes the room-query connection, and reports the
  // steps that did not finish.
  void stop();
  bool enteredRoom() const { return loggedIn_; }
  // Snapshots written so far.
  const std::vector<std::string>& snapshots() const { return snapshots_; }
  // Whether any step failed (a failure was printed).
  bool anyStepFailed() const;

  // A room id as the client accepts it: 1 to 18 decimal digits, not all zero.
  static bool isRoomId(const std::string& text);

 private:
  void sendInit();
  void fetchIndex();
  void showRootStack();
  void enterRoom(const std::string& roomId, const std::string& roomName);
  void onRoomInfo(const platform::Notification& n);
  void onRoomFail(const platform::Notification& n);
  void onLogin(const platform::Notification& n);
  void onDisconnect(const platform::Notification& n);
  void onGift(const platform::Notification& n);
  void checkPlaying();
  [[nodiscard]] bool videoPlays() const;
  void snapshot(const std::string& name, const std::string& what);
  void printMembers();
  void printMics();
  void onMessage(const platform::Notification& n);

  std::shared_ptr<MainJobSteps> steps_;
  Options options_;
  std::string roomId_;
  std::vector<platform::ObserverToken> observers_;
  std::shared_ptr<platform::ui::Window> window_;  // when no desktop window made one
  std::shared_ptr<QVNavigationController> navigation_;
  std::shared_ptr<BaseUIViewController> rootScreen_;
  std::weak_ptr<QVLiveRoomViewController> roomScreen_;
  std::shared_ptr<CoinPurchaseWalk> coins_;
  std::shared_ptr<platform::Timer> playCheck_;
  std::vector<std::string> snapshots_;
  bool loggedIn_ = false;
  bool sawPlaying_ = false;
  bool sawGift_ = false;
  bool giftWaiting_ = false;
};
