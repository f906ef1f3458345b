/*
 * Shared ground for the session tests: a main loop under the test's control, a scripted server
 * with one room, logs of notifications and delegate calls, and helpers that open a session and
 * read what the server received. A test calls open(), openAndLogin() or openAndSettle(), depending
 * on how far the session must be before it starts, and the destructor takes everything down again.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "RoomSessionTestSupport.h"
#include "foundation/GB18030.h"
#include "peers/ChatServer.h"
#include "platform/TestMainLoop.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/RoomSignallingSettings.h"

namespace roomtest {

using Received = peers::ScriptedRoomServer::Received;

// value() throws if the text cannot be converted, so a bad literal ends the test at once.
inline std::string gb(const std::string& utf8) { return UTF8ToGB18030(utf8).value(); }

// UnPack() takes a non-const pointer, so it works on a copy of the body. A failed unpack marks the
// test as failed but still returns the record.
template <class Record>
Record parse(const Received& r) {
  Record record;
  std::vector<uint8_t> copy = r.body;
  EXPECT_TRUE(record.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) << r.msgId;
  return record;
}

// An infoType of 0 or more parses each match as a server info request, so pass one together with
// id 1003 only; -1 counts by id alone.
inline size_t countIn(const std::vector<Received>& received, uint16_t msgId, int infoType = -1) {
  size_t n = 0;
  for (const auto& r : received) {
    if (r.msgId != msgId) continue;
    if (infoType >= 0 && parse<STRU_CL_CAS_SERVER_INFO_RQ>(r).infoType != infoType) continue;
    ++n;
  }
  return n;
}

class CasSessionFixture : public ::testing::Test {
 protected:
  // The session is closed before the server stops, so it does not see the stop as a lost
  // connection. The shared settings are restored for the next test.
  ~CasSessionFixture() override {
    if (session_) session_->close();
    session_.reset();
    server_.stop();
    RoomSignallingSettings::shared().restoreDefaults();
  }

  void open() {
    session_ = makeCasSession(server_.port(), setup_, delegate_);
    ASSERT_TRUE(session_->open());
  }
  void openAndLogin() {
    open();
    ASSERT_TRUE(loop_.runUntil([&] { return delegate_->saw("login"); }, 5s));
  }
  // Logged in and the room's first announcements (members, microphones, configuration,
  // flowers) handled.
  void openAndSettle() {
    openAndLogin();
    ASSERT_TRUE(loop_.runUntil(
        [&] {
          // Six members is the full list of the test room; the other conditions stand for one
          // announcement each.
          return session_->userList().size() == 6 && log_.count(kUserListOnMicChangedNotification) >= 1 &&
                 log_.count(kWaitMicUserListChangedNotification) >= 1 &&
                 log_.count(kVideoTypeCountChangedNotification) >= 1 &&
                 log_.count(kGetNewFlowerNumberNotification) >= 1;
        },
        5s));
  }
  bool waitForDisconnect() {
    return loop_.runUntil([&] { return delegate_->saw("disconnect"); }, 5s);
  }
  int disconnectType(size_t i = 0) const {
    return *std::any_cast<int>(&delegate_->disconnects.at(i).at(keyCasSessionProtocalDiconnectTypeKey));
  }

  // Members are destroyed from the bottom up, so the loop declared first outlives the server, the
  // log and the session.
  platform::TestMainLoop loop_;
  peers::ChatServer server_{{testRoom()}};
  // Records the names listed here; a test interested in another one adds it or makes its own log.
  NotificationLog log_{{kUserListChangedNotification, kWaitMicUserListChangedNotification,
                        kUserListOnMicChangedNotification, kVideoTypeCountChangedNotification, kFmsListGotNotification,
                        kGetNewFlowerNumberNotification, kSystemMsgIDNotification, kUserEnterOrLeaveIDNotification,
                        kUserStateChangedNotification, kNewMsgRecvNotification, kPresentGoodsIDNotification,
                        kPresentFlowersIDNotification, kInsufficientFundNotification,
                        kISendDailyVotesGiftSuccessNotification, kISendDailyVotesGiftFailNotification,
                        kIReceiveDailyVotesGiftNotification}};
  std::shared_ptr<DelegateLog> delegate_ = std::make_shared<DelegateLog>();
  SessionSetup setup_;
  std::shared_ptr<CasSession> session_;
};

}  // namespace roomtest
