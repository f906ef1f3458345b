#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Notification.h"
#include "signalling/CasSessionDelegate.h"

class CasSession;
class MainJobSteps;
class QVRoomItem;

// The client's start-up, server side, and its road into one room, without screens: the
// init request, the room-query server list, the first index page, the room's look-up,
// the chat-server login, then the room's members, microphones and chat lines as they
// arrive. Prints what it does; each step that fails, runs out of its own time or is still
// under way when the run ends is printed as "<step> failed: <reason>". Main thread only.
class HeadlessClient : public CasSessionDelegate, public std::enable_shared_from_this<HeadlessClient> {
 public:
  struct Options {
    std::string baseUrl;
    std::optional<std::string> roomId;  // none: the first room of the index page
  };

  explicit HeadlessClient(Options options);
  ~HeadlessClient() override;

  void start();
  // Ends the run: cancels the requests under way, closes the room-query and the room
  // connections, and reports the steps that did not finish.
  void stop();
  bool enteredRoom() const { return loggedIn_; }
  // Whether any step failed (a failure was printed).
  bool anyStepFailed() const;

  // A room id as the client accepts it: 1 to 18 decimal digits, not all zero.
  static bool isRoomId(const std::string& text);

  void casSessionDidConnectToHost(const platform::UserInfo& info) override;
  void casSessionLoginSuccess(const platform::UserInfo& info) override;
  void casSessionDidDisconnectToHost(const platform::UserInfo& info) override;

 private:
  void sendInit();
  void fetchIndex();
  void lookUpRoom(const std::string& roomId);
  void onRoomInfo(const platform::Notification& n);
  void onRoomFail(const platform::Notification& n);
  void openChatSession(const std::shared_ptr<QVRoomItem>& room);
  void printMembers();
  void printMics();
  void onMessage(const platform::Notification& n);

  std::shared_ptr<MainJobSteps> steps_;
  Options options_;
  std::string roomId_;
  std::shared_ptr<CasSession> session_;
  bool loggedIn_ = false;
};
