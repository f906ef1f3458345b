#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "peers/room/ChatRoomSetup.h"
#include "platform/Notification.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionDelegate.h"
#include "support/NotificationLog.h"

namespace roomtest {

using namespace std::chrono_literals;

// The shared notification recorder, with the room's system messages read out.
class NotificationLog : public testsupport::NotificationLog {
 public:
  using testsupport::NotificationLog::NotificationLog;
  // System messages (kSystemMsgIDNotification) of a type, text form, in order.
  [[nodiscard]] std::vector<std::string> systemTexts(int type) const;
};

// Records the session's delegate calls in order: "connect", "login", "disconnect".
class DelegateLog : public CasSessionDelegate {
 public:
  void casSessionDidConnectToHost(const platform::UserInfo&) override { calls.push_back("connect"); }
  void casSessionLoginSuccess(const platform::UserInfo&) override { calls.push_back("login"); }
  void casSessionDidDisconnectToHost(const platform::UserInfo& info) override {
    calls.push_back("disconnect");
    disconnects.push_back(info);
  }
  bool saw(const std::string& call) const;

  std::vector<std::string> calls;
  std::vector<platform::UserInfo> disconnects;
};

// Room 12345 of the tests: five members (880005 hidden), three microphones, three video
// configurations, two media servers (one of ISP class 1), public chat open.
peers::ChatRoomSetup testRoom();

struct SessionSetup {
  int roomId = 12345;
  std::string password;
  std::string userId = "10001";
  std::string userName = "测试员";
  std::string meck = "0";
  int ispType = 1;
  std::string host = "127.0.0.1";
};

// A chat session configured as the live room configures it, not yet opened.
std::shared_ptr<CasSession> makeCasSession(uint16_t port, const SessionSetup& setup,
                                           const std::shared_ptr<CasSessionDelegate>& delegate);

// The body of a server message for the session under test.
template <class Record>
std::vector<uint8_t> body(Record& record);

}  // namespace roomtest

#include "peers/room/ScriptedRoomServer.h"

template <class Record>
std::vector<uint8_t> roomtest::body(Record& record) {
  return peers::ScriptedRoomServer::pack(record);
}
