#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Graphics.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui
class AppDelegate;
class CoinPurchaseWalk;
class InitAnswerGate;
class MainJobSteps;
class Walk;
class QVLiveRoomViewController;
class QVNavigationController;
class SendMessageItem;
class ServiceFailureAlert;

// The whole client: the application delegate launches it (window, root stack, drawer, main
// screen, splash, init request, first home page) and the user, or the walk, goes from there.
// Headless, the walk (WalkStops.cpp) goes splash, login reminder, home, drawer, a category, a
// room, home again, then registers by phone, logs out and logs in again (AccountWalk.cpp), and
// writes a PNG snapshot of the key window per stop (Documents/snapshots of
// the sandbox, emptied first), printing each path; with --room it enters that room directly.
// The client prints the room's look-up, login, members, microphones and chat lines; in a room
// entered with --room it buys coins from the room's recharge page (CoinPurchaseWalk), with
// snapshots of the coin list and of the success alert. Each step
// that fails, runs out of its own time or is still under way when the run ends is printed as
// "<step> failed: <reason>". Main thread only.
class HeadlessClient : public std::enable_shared_from_this<HeadlessClient> {
 public:
  struct Options {
    std::string baseUrl;
    std::optional<std::string> roomId;  // enter this room at once
    // The scripted run: the walk, or with roomId the room's scripted road (the coin purchase,
    // the snapshots). Off in a window without --walk: the user has the window.
    bool walk = true;
    bool verbose = false;
    // The loopback service's SMS codes, for the walk's registration (none against another service).
    std::function<std::optional<std::string>(const std::string& phone)> smsCodeFor;
    // The window's pixels as the display shows them, web pages included (a walk in a window);
    // empty or null: the key window drawn by the kit (web pages are not drawn headless).
    std::function<platform::ui::ImageRef()> screenshot;
    // The walk is the payment-mode chooser's road (a start as the account that pays through it,
    // PaymentRoadWalk.h) instead of the main walk; its snapshots join the main walk's.
    bool chooserRoad = false;
  };

  // How a run ended: by itself (the walk is over, or a step failed that the run needs), at the
  // bound the user set, by a signal, or by the user closing the window.
  enum class RunEnd { kFinished, kBound, kInterrupted, kClosed };

  explicit HeadlessClient(Options options);
  ~HeadlessClient();

  void start();
  // Called when the run should end now (the walk is over, or a step failed that the run needs).
  void setOnFinished(std::function<void()> finished) { onFinished_ = std::move(finished); }
  // Ends the run: leaves the room (the screen is popped, the players and the chat session
  // close), cancels the requests under way, closes the room-query connection, and reports the
  // steps that did not finish. A run that ended by itself fails what is unfinished; one ended
  // from outside says how far the walk came and fails nothing: only a step that fails within
  // its own time is a failure.
  void stop(RunEnd end);
  bool enteredRoom() const { return loggedIn_; }
  // Snapshots written so far.
  const std::vector<std::string>& snapshots() const { return snapshots_; }
  // Whether any step failed (a failure was printed).
  bool anyStepFailed() const;

  // Opens the room a later start on the sandbox handed over (its --room): at once, leaving the
  // room shown unless it is that one; once the init answered when it has not yet. Nothing
  // scripted runs in it.
  void openHandedOverRoom(const std::string& roomId);

  // A room id as the client accepts it: 1 to 18 decimal digits, not all zero.
  static bool isRoomId(const std::string& text);

 private:
  void launch();
  void onInitAnswered();
  void showServiceFailure(const std::string& reason);
  void relaunch();
  void startWalk();
  void clearSnapshots();
  void enterRoom(const std::string& roomId, const std::string& roomName);
  void onRoomInfo(const platform::Notification& n);
  void onRoomFail(const platform::Notification& n);
  void onRoomQueryAnswer(const platform::Notification& n);
  void onLogin(const platform::Notification& n);
  void onDisconnect(const platform::Notification& n);
  void onGift(const platform::Notification& n);
  void checkPlaying();
  [[nodiscard]] bool videoPlays() const;
  void snapshot(const std::string& name, const std::string& what);
  void printMembers();
  void printMics();
  void onMessage(const std::shared_ptr<const SendMessageItem>& item);

  std::shared_ptr<MainJobSteps> steps_;
  Options options_;
  std::string roomId_;
  std::vector<platform::ObserverToken> observers_;
  std::shared_ptr<AppDelegate> app_;
  std::shared_ptr<Walk> walk_;
  std::function<void()> onFinished_;
  std::weak_ptr<QVLiveRoomViewController> roomScreen_;
  std::shared_ptr<CoinPurchaseWalk> coins_;
  std::shared_ptr<ServiceFailureAlert> serviceFailure_;
  std::shared_ptr<InitAnswerGate> initGate_;
  std::shared_ptr<platform::Timer> playCheck_;
  std::vector<std::string> snapshots_;
  bool loggedIn_ = false;
  bool sawPlaying_ = false;
  bool sawGift_ = false;
  int chatLines_ = 0;
  bool giftWaiting_ = false;
  bool walkEnded_ = false;
  bool initSucceeded_ = false;
  bool initAnswered_ = false;  // answered within the init step's time
};
