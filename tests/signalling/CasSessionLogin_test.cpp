/*
 * Follows a session from its creation to its end: when it may open, what it sends at login and
 * under which key, how refusals, removal and network loss are reported, and what its timer sends.
 * The scripted server's login reply decides how a login goes, and the delegate's log shows the
 * outcome. Order matters throughout: the login comes first, then requests made early, then the
 * four room requests. Timer tests move the loop's clock forward with advance() instead of waiting.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "CasSessionFixture.h"
#include "dataservice/QVRoomItem.h"
#include "foundation/CDebugTrace.h"
#include "foundation/GB18030.h"
#include "peers/ChatServer.h"
#include "platform/TestMainLoop.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/RoomSignallingSettings.h"
#include "support/TestSupport.h"

namespace {

using namespace roomtest;

class CasSessionLogin : public CasSessionFixture {};

// User, room and server are set first and the key last, to show that without a key the session
// stays at created and open() is refused. close() is final: the same session cannot be opened
// again.
TEST_F(CasSessionLogin, OpensOnlyWhenReadyAndNeverAgainAfterClose) {
  auto session = CasSession::initWithIspType(1);
  session->setUserItem(std::make_shared<UserItem>());
  session->setRoomItem(std::make_shared<QVRoomItem>());
  SvrItem server;
  server.svrAddr = "127.0.0.1";
  server.svrPort = std::to_string(server_.port());
  session->setSvrItem(server);
  EXPECT_EQ(session->status(), CasSession::kStatusCreated);
  EXPECT_FALSE(session->open());
  const std::string key = RoomSignallingSettings::shared().casInitialEncryptKey();
  session->setEncryptKey({key.begin(), key.end()});
  EXPECT_EQ(session->status(), CasSession::kStatusReady);
  EXPECT_TRUE(session->open());
  session->close();
  EXPECT_FALSE(session->open());
}

// Checks the login field by field, then the requests that the session makes on its own once it is
// admitted.
TEST_F(CasSessionLogin, AdmittedLoginIsFollowedByTheRoomRequestsUnderTheReplyKey) {
  setup_.password = "开门";
  openAndLogin();
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"connect", "login"}));
  EXPECT_EQ(session_->status(), CasSession::kStatusConnected);
  // Five is the login plus the four room requests.
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return r.size() >= 5; }, 60s));

  const auto received = server_.received();
  ASSERT_EQ(received[0].msgId, 1039);
  // The login goes out before there is a reply, so it is still under the initial key.
  EXPECT_FALSE(received[0].underReplyKey);
  const auto login = parse<STRU_CL_CAS_LOGIN_ROOM_RQ_V3>(received[0]);
  EXPECT_EQ(login.roomId, 12345);
  EXPECT_EQ(std::string(StruRecord::TextOf(login.roomPwd)), gb("开门"));
  EXPECT_EQ(login.userInfo.userId, 10001);
  EXPECT_EQ(std::string(StruRecord::TextOf(login.userInfo.name)), gb("测试员"));
  EXPECT_EQ(login.userInfo.userState, 0x3FF5FFFF);
  EXPECT_EQ(login.extraLen, 8);
  // The extra data is raw bytes, so the number is copied out with memcpy. It is the user id again,
  // as 8 bytes.
  int64_t extra = 0;
  std::memcpy(&extra, login.extraData, 8);
  EXPECT_EQ(extra, 10001);
  EXPECT_EQ(login.token[0], '0');  // the guest token "0" is one byte, the rest zero
  EXPECT_EQ(login.token[1], 0);
  EXPECT_EQ(login.ispType, 1);
  EXPECT_EQ(login.tenthValue, 16);

  // Then, in this order and each under the key of the login reply: media configuration,
  // flower count, room properties, member list.
  const std::vector<std::pair<uint16_t, int>> expected = {{1003, 1}, {1029, 17}, {1003, 2}, {1003, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // Offset by one because received[0] is the login.
    const Received& r = received[i + 1];
    EXPECT_TRUE(r.underReplyKey);
    ASSERT_EQ(r.msgId, expected[i].first);
    if (r.msgId == 1003) {
      const auto rq = parse<STRU_CL_CAS_SERVER_INFO_RQ>(r);
      EXPECT_EQ(rq.infoType, expected[i].second);
      EXPECT_EQ(rq.roomId, 12345);
      EXPECT_EQ(rq.userId, 10001);
      EXPECT_EQ(rq.sessionKey, session_->sessionKey());
    } else {
      const auto rq = parse<STRU_CL_CAS_ASK_ACTION_RQ>(r);
      EXPECT_EQ(rq.actionType, 17);
      EXPECT_EQ(rq.targetUserId, 0);
    }
  }
  EXPECT_EQ(session_->sessionKey(), 5000);
  EXPECT_EQ(session_->cmsAddr(), "10.0.0.5");
  EXPECT_EQ(session_->cmsPort(), "1935");
}

// The session is opened but not yet logged in when the two calls are made. They are held back and
// sent after the login reply, ahead of the session's own room requests.
TEST_F(CasSessionLogin, RequestsMadeBeforeTheLoginWaitForItInOrder) {
  open();
  session_->presentGoodsWithGoodId(1, 1, 1, 880001, false);
  session_->switchAudio(true, 0);
  ASSERT_TRUE(loop_.runUntil([&] { return delegate_->saw("login"); }, 5s));
  // Seven is the login, the two early requests and the four room requests.
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return r.size() >= 7; }, 60s));
  const auto ids = server_.receivedIds();
  EXPECT_EQ(std::vector<uint16_t>(ids.begin(), ids.begin() + 4), (std::vector<uint16_t>{1039, 1045, 1027, 1003}));
  // The early requests must also use the reply's key, so they cannot have been encrypted at the
  // time of the call.
  for (const auto& r : server_.received()) EXPECT_TRUE(r.msgId == 1039 || r.underReplyKey) << r.msgId;
}

TEST_F(CasSessionLogin, ALoginReplyWithoutAKeyKeepsTheInitialOne) {
  // Admits the user with session key 42. The three 1003 requests waited for below are the ones
  // with info types 1, 2 and 0.
  server_.setLoginReply(peers::ChatServer::LoginReply{1, "", 42, ""});
  openAndLogin();
  // The server, still on the initial key, reads the requests that follow.
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return countIn(r, 1003) == 3; }, 60s));
  EXPECT_EQ(session_->sessionKey(), 42);
}

// The reason text decides the disconnect type. Two known reasons get types of their own, and
// others get type 5 and are passed on with complete tags removed: 房间已满<br> becomes 房间已满, while
// a>b<c has no complete tag and stays whole.
TEST_F(CasSessionLogin, RefusalsReachTheDelegateWithTheirType) {
  struct Case {
    const char* reason;
    int type;
    // No value means that the delegate's info must not contain the message key at all.
    std::optional<std::string> text;
  } cases[] = {
      {"<font color=red>房间密码不正确</font>", 2, std::nullopt},
      {"本房间不允许游客进入,请登录后进入房间!若未注册,请注册后登录!", 3, std::nullopt},
      {"房间已满<br>", 5, "房间已满"},
      {"", 5, ""},
      {"a>b<c", 5, "a>b<c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new delegate log for each case, so that disconnects[0] belongs to this case.
    delegate_ = std::make_shared<DelegateLog>();
    server_.setLoginReply(peers::ChatServer::LoginReply{0, c.reason, 77, ""});
    open();
    ASSERT_TRUE(waitForDisconnect());
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_EQ(disconnectType(), c.type);
    const auto& info = delegate_->disconnects[0];
    auto msg = info.find(keyCasSessionProtocalMsgKey);
    if (c.text) {
      ASSERT_NE(msg, info.end());
      EXPECT_EQ(*std::any_cast<std::string>(&msg->second), *c.text);
    } else {
      EXPECT_EQ(msg, info.end());
    }
    // The delegate is given the session itself as sender, so it can tell which one has ended.
    EXPECT_EQ(std::any_cast<std::shared_ptr<CasSession>>(info.at(keyCasSessionProtocalSenderKey)), session_);
    EXPECT_TRUE(session_->isClosed());
    session_->close();
  }
}

// Here the room's own rules refuse the user instead of a scripted reply. The second case has the
// right password, so its refusal is about the guest.
TEST_F(CasSessionLogin, TheRoomRefusesAWrongPasswordAndGuests) {
  peers::ChatRoomSetup locked = testRoom();
  locked.roomId = 34567;
  locked.password = "1234";
  locked.guestsAllowed = false;
  // A second server beside the fixture's, since the locked room needs a setup of its own.
  peers::ChatServer server({locked});
  struct Case {
    std::string password;
    std::string userId;
    int type;
  } cases[] = {{"4321", "10001", 2}, {"1234", "10000010005", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userId);
    delegate_ = std::make_shared<DelegateLog>();
    setup_.roomId = 34567;
    setup_.password = c.password;
    setup_.userId = c.userId;
    session_ = makeCasSession(server.port(), setup_, delegate_);
    ASSERT_TRUE(session_->open());
    ASSERT_TRUE(waitForDisconnect());
    EXPECT_EQ(disconnectType(), c.type);
  }
  // Closed here because this server goes away before the fixture's destructor runs. The destructor
  // calls close() again, so a repeated close must do no harm.
  session_->close();
  server.stop();
}

TEST_F(CasSessionLogin, NetworkLossAfterLoginIsTypeOneAndKeepsTheMembers) {
  openAndLogin();
  // The list has to be complete before the connection drops, or the count at the end would prove
  // nothing.
  ASSERT_TRUE(loop_.runUntil([&] { return session_->userList().size() == 6; }, 5s));
  server_.dropAll();
  ASSERT_TRUE(waitForDisconnect());
  EXPECT_EQ(disconnectType(), 1);
  EXPECT_EQ(session_->disconnectType(), CasSession::kDisconnectNetwork);
  EXPECT_EQ(session_->userList().size(), 6u);
  EXPECT_TRUE(session_->isClosed());
}

TEST_F(CasSessionLogin, ALoginReplyKeyOfUnusableLengthEndsTheStayAsANetworkLoss) {
  // The session's trace goes to a file for this test, to show what it says about the key.
  testsupport::TempDir dir;
  const std::string traceFile = (dir.path() / "trace.log").string();
  // The trace settings are static and shared by the whole process, so the old options are kept to
  // be put back.
  const unsigned oldOptions = CDebugTrace::muTraceOptions;
  std::snprintf(CDebugTrace::mszLogFileName, CDebugTrace::kFileNameSize, "%s", traceFile.c_str());
  CDebugTrace::muTraceOptions = CDebugTrace::kTraceLogFile;

  server_.setLoginReply(peers::ChatServer::LoginReply{1, "", 42, "0123456789ABCDEFGHIJ"});  // 20 bytes
  open();
  ASSERT_TRUE(waitForDisconnect());
  CDebugTrace::muTraceOptions = oldOptions;
  std::ifstream in(traceFile);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The trace must name the length of the key, 20, and must not contain the key itself.
  EXPECT_NE(trace.find("unusable length 20"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("0123456789"), std::string::npos) << trace;
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"connect", "disconnect"}));
  EXPECT_EQ(disconnectType(), 1);
  // Nothing followed the login: the session neither logged in nor sent under a broken key.
  loop_.runUntilIdle();
  EXPECT_EQ(server_.receivedIds(), (std::vector<uint16_t>{1039}));
}

TEST_F(CasSessionLogin, RemovalByAManagerEndsTheSessionWithoutTellingTheDelegate) {
  openAndLogin();
  // The text expected below names the manager, so the member list has to be there before the kick
  // arrives.
  ASSERT_TRUE(loop_.runUntil([&] { return session_->userList().size() == 6; }, 5s));
  STRU_CL_CAS_MANAGER_ON_USER_ID kick;
  kick.managerUserId = 880001;
  kick.targetUserId = 10001;
  kick.manageType = STRU_CL_CAS_MANAGER_ON_USER_ID::kKickOut;
  StruRecord::SetText(kick.content, gb("刷屏"));
  server_.sendToAll(body(kick));
  ASSERT_TRUE(loop_.runUntil([&] { return !log_.systemTexts(9).empty() && session_->isClosed(); }, 5s));
  EXPECT_EQ(log_.systemTexts(9)[0], "您因如下原因被管理员主播(880001)请出了房间：刷屏");
  EXPECT_EQ(session_->disconnectType(), CasSession::kDisconnectOther);
  // Lets anything still queued run first; otherwise a late disconnect call would go unnoticed.
  loop_.runUntilIdle();
  EXPECT_FALSE(delegate_->saw("disconnect"));
}

// The ticks are 10 seconds apart. Each sends a keep-alive (1035) and a flower poll (1029), and the
// seventh also asks for the media servers (1003 with info type 6).
TEST_F(CasSessionLogin, SevenTicksSendSevenKeepAlivesSevenPollsAndOneMediaServerRequest) {
  openAndLogin();
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return r.size() >= 5; }, 60s));
  loop_.advance(60s);
  // After six ticks there are seven 1029 messages, because the login's own flower query counts as
  // one.
  ASSERT_TRUE(server_.waitFor([&](const auto& r) { return countIn(r, 1035) == 6 && countIn(r, 1029) == 7; }, 60s));
  // The media server request is still missing after 60 seconds and appears with the tick at 70.
  EXPECT_EQ(countIn(server_.received(), 1003, 6), 0u);
  loop_.advance(10s);
  ASSERT_TRUE(server_.waitFor(
      [&](const auto& r) { return countIn(r, 1035) == 7 && countIn(r, 1029) == 8 && countIn(r, 1003, 6) == 1; }, 5s));
  for (const auto& r : server_.received()) {
    if (r.msgId == 1035) {
      EXPECT_EQ(parse<STRU_CL_CAS_ALIVE_ID>(r).sessionKey, session_->sessionKey());
    }
  }

  // The answer: only the media server of the session's own ISP class is offered.
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kFmsListGotNotification) == 1; }, 5s));
  const platform::Notification fms = log_.last(kFmsListGotNotification);
  const auto* list = fms.value<std::vector<std::string>>(kFmsListGotNotificationListItemKey);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list, (std::vector<std::string>{"10.0.0.8:9001"}));
  // One list notification for the first member-list message, then one per sort tick.
  EXPECT_EQ(log_.count(kUserListChangedNotification), 8u);
}

TEST_F(CasSessionLogin, NoTimerWorkAfterClose) {
  openAndLogin();
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return r.size() >= 5; }, 60s));
  session_->close();
  // Time for three ticks, none of which may send a keep-alive now.
  loop_.advance(30s);
  loop_.runUntilIdle();
  EXPECT_EQ(server_.count(1035), 0u);
}

}  // namespace
