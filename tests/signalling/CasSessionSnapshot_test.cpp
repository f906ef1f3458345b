// The chat session's published room picture under concurrent readers, its owned threads, and
// the login and member-list rules that depend on message order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "CasSessionFixture.h"
#include "foundation/CTcpPackBuf.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRoomMessages.h"
#include "support/TestSupport.h"

namespace {

using namespace roomtest;
using Bytes = std::vector<uint8_t>;

// Threads of this process whose name is one of the room connection's or session's.
size_t sessionThreadCount() {
  size_t n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    n += name == "KuvTcpNetQueue" || name == "RoomDispatch";
  }
  return n;
}

Bytes frameUnder(const std::string& key, const Bytes& plain) {
  CTcpPackBuf packer;
  packer.SetEncryptKey(key.data(), static_cast<int>(key.size()));
  char out[CTcpPackBuf::kMaxFrameLen];
  const int n = packer.Pack(reinterpret_cast<const char*>(plain.data()), static_cast<unsigned short>(plain.size()), out,
                            sizeof out, 1);
  return Bytes(out, out + n);
}

class CasSessionSnapshot : public CasSessionFixture {
 protected:
  Bytes statusMarker(int status) {
    STRU_CL_CAS_ROOM_PROPERTY_ID props;
    props.count = 1;
    props.properties[0].propertyType = STRU_CL_CAS_ROOM_PROPERTY::kRoomStatus;
    props.properties[0].valueLen = 4;
    std::memcpy(props.properties[0].value, &status, 4);
    return body(props);
  }
  // Sends `plain` and then a marker, and waits until the marker has been handled.
  void sendAndSettle(const Bytes& plain) {
    server_.sendToAll(plain);
    server_.sendToAll(statusMarker(++marker_));
    ASSERT_TRUE(loop_.runUntil([&] { return session_->roomStatus() == marker_; }, 5s));
  }
  int marker_ = 0x1000;
};

// Every invariant one published picture must hold on its own.
void expectConsistent(const CasSession::RoomPicture& p) {
  std::set<std::string> ids;
  for (const auto& member : p.userList) {
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(ids.insert(member->userID).second) << "listed twice: " << member->userID;
    EXPECT_FALSE(member->userName.empty()) << member->userID;
  }
  for (const auto& shown : p.validUserList) {
    EXPECT_FALSE(shown->isHiding()) << shown->userID;
    const auto it =
        std::find_if(p.userList.begin(), p.userList.end(), [&](const auto& m) { return m->userID == shown->userID; });
    ASSERT_NE(it, p.userList.end()) << "shown but not present: " << shown->userID;
    EXPECT_EQ(it->get(), shown.get()) << "two records for " << shown->userID;
  }
  for (const auto& mic : p.micList) {
    ASSERT_NE(mic->speakUserItem, nullptr);
    EXPECT_NE(mic->speakUserItem->userID, "0");
  }
}

TEST_F(CasSessionSnapshot, AReaderWalksConsistentSnapshotsWhileTheRoomChanges) {
  openAndSettle();
  STRU_CL_CAS_ENTRY_NEWUSER_ID anonymous;  // the anonymous giver is a member: gifts rename it
  anonymous.userInfo.userId = 90000000;
  StruRecord::SetText(anonymous.userInfo.name, "x");
  anonymous.userInfo.userState = 0x1BC26D7B;
  sendAndSettle(body(anonymous));

  const auto first = session_->picture();
  std::vector<std::pair<CasSession::UserPtr, std::string>> seen;  // records and their names as first read
  for (const auto& member : first->userList) seen.emplace_back(member, member->userName);

  std::atomic<bool> flooding{true};
  std::atomic<int> walks{0};
  std::thread reader([&] {
    while (flooding) {
      const auto picture = session_->picture();
      expectConsistent(*picture);
      // The room's readers: names through the lists, the microphones, the lookups.
      std::string names;
      for (const auto& member : session_->validUserList()) names += member->userName;
      for (const auto& mic : session_->micList()) names += mic->speakUserItem->userName;
      if (auto member = session_->getUserItemFromUserListWithUserId("90000000")) names += member->userName;
      EXPECT_FALSE(names.empty());
      ++walks;
    }
  });

  constexpr int kRounds = 300;
  for (int i = 0; i < kRounds; ++i) {
    const int64_t id = 30000 + i % 40;
    STRU_CL_CAS_ENTRY_NEWUSER_ID entry;
    entry.userInfo.userId = id;
    StruRecord::SetText(entry.userInfo.name, "m" + std::to_string(i));
    entry.userInfo.userState = 0x1BC26D7B;
    server_.sendToAll(body(entry));
    STRU_CL_CAS_USER_INFO_CHG_ID rename;
    rename.userId = id;
    StruRecord::SetText(rename.name, "r" + std::to_string(i));
    server_.sendToAll(body(rename));
    STRU_CL_CAS_PRESENT_GOODS_ID gift;
    gift.srcUserId = 90000000;
    gift.dstUserId = id;
    gift.giftId = 11;
    gift.number = 1;
    server_.sendToAll(body(gift));
    STRU_CL_CAS_MIC_STATE_ID mics;
    mics.count = 1;
    mics.states[0].micIndex = static_cast<int16_t>(i % 3);
    mics.states[0].speakerUserId = i % 4 == 0 ? 0 : id;
    server_.sendToAll(body(mics));
    if (i % 2 == 1) {
      STRU_CL_CAS_LEAVE_USER_ID leave;
      leave.userId = id;
      server_.sendToAll(body(leave));
    }
  }
  server_.sendToAll(statusMarker(++marker_));
  const bool settled = loop_.runUntil([&] { return session_->roomStatus() == marker_; }, 20s);
  flooding = false;
  reader.join();
  ASSERT_TRUE(settled);
  EXPECT_GT(walks.load(), 0);

  expectConsistent(*session_->picture());
  // Records once published never change: a rename or a gift published new ones.
  for (const auto& [record, name] : seen) EXPECT_EQ(record->userName, name) << record->userID;
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("90000000")->userName, "神秘人");
  // Odd rounds left: the 20 ids of even rounds are present, under their last names.
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("30038")->userName, "r278");
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("30039"), nullptr);
}

TEST_F(CasSessionSnapshot, CloseWhileTrafficFlowsLeavesNoThreadOfTheSession) {
  server_.startChatter(std::chrono::milliseconds(1));
  const size_t before = sessionThreadCount();
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    auto delegate = std::make_shared<DelegateLog>();
    auto session = makeCasSession(server_.port(), setup_, delegate);
    ASSERT_TRUE(session->open());
    if (i % 2 == 0) {
      ASSERT_TRUE(loop_.runUntil([&] { return delegate->saw("login"); }, 5s));
    }
    session->close();  // after the login, or anywhere in connecting and logging in
    EXPECT_FALSE(session->hasDispatchThread());
    EXPECT_TRUE(testsupport::holdsWithin([&] { return sessionThreadCount() == before; }))
        << sessionThreadCount() << " threads of the session, " << before << " before";
    session.reset();
    loop_.runUntilIdle();
  }
}

TEST_F(CasSessionSnapshot, MemberOrderTable) {
  struct Case {
    int64_t priorityA;
    const char* idA;
    int64_t priorityB;
    const char* idB;
  } cases[] = {
      // a comes first in each row
      {3000, "9", 100, "5"},          {0, "5", 0, "9"}, {0, "3000000000", 0, "4000000000"},  // beyond 32 bits
      {0, "12345", 0, "10000010000"},  // a five-digit member before a guest
      {7, "10000010000", 0, "12345"},  // priority first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.idA) + " vs " + c.idB);
    auto a = std::make_shared<UserItem>();
    a->userID = c.idA;
    a->sortPriorityNum = c.priorityA;
    auto b = std::make_shared<UserItem>();
    b->userID = c.idB;
    b->sortPriorityNum = c.priorityB;
    EXPECT_TRUE(CasSession::getUserListComparator(a, b));
    EXPECT_FALSE(CasSession::getUserListComparator(b, a));
  }
}

TEST_F(CasSessionSnapshot, ListNoticeFollowsMessagesOneElevenAndTwentyOne) {
  openAndSettle();
  // Messages 1 and 2 were the room's own list at login (six members, five a message).
  ASSERT_EQ(log_.count(kUserListChangedNotification), 1u);
  std::vector<int> posted{1};
  for (int message = 3; message <= 21; ++message) {
    STRU_CL_CAS_USER_INFO_LIST_ID_V5 list;
    list.count = 1;
    list.users.emplace_back();
    list.users[0].userId = 40000 + message;
    const size_t notices = log_.count(kUserListChangedNotification);
    sendAndSettle(body(list));
    loop_.runUntilIdle();
    if (log_.count(kUserListChangedNotification) > notices) posted.push_back(message);
  }
  EXPECT_EQ(posted, (std::vector<int>{1, 11, 21}));
  // Message 10 did not post: the rows 10 and 11 differ.
  EXPECT_EQ(session_->userList().size(), 6u + 19u);
}

TEST_F(CasSessionSnapshot, AMemberListedAgainKeepsItsRecordsValues) {
  openAndSettle();
  STRU_CL_CAS_USER_INFO_CHG_ID rename;
  rename.userId = 9;
  StruRecord::SetText(rename.name, gb("新名"));
  sendAndSettle(body(rename));
  const auto renamed = session_->getUserItemFromUserListWithUserId("9");
  ASSERT_EQ(renamed->userName, "新名");

  STRU_CL_CAS_USER_INFO_LIST_ID_V5 again;  // member 9 again, with another name and rank
  again.count = 1;
  again.users.emplace_back();
  again.users[0].userId = 9;
  StruRecord::SetText(again.users[0].name, gb("旧名"));
  again.users[0].attributeWord = static_cast<int64_t>(15) << 60;
  sendAndSettle(body(again));
  const auto kept = session_->getUserItemFromUserListWithUserId("9");
  EXPECT_EQ(kept.get(), renamed.get());
  EXPECT_EQ(kept->userName, "新名");
  EXPECT_EQ(kept->sortPriorityNum, renamed->sortPriorityNum);
  EXPECT_EQ(session_->userList().size(), 6u);
}

TEST_F(CasSessionSnapshot, ALoginReplyCutShortEndsTheStayAtOnce) {
  // A long read time-out: only the session itself can end the stay in time.
  RoomSignallingSettings::shared().setTcpIoTimeout(std::chrono::milliseconds(60000));
  server_.setHandler(STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kMsgId, [](peers::ScriptedRoomServer& server, auto id, const auto&) {
    server.send(id, Bytes{0xEA, 0x03, 1, 0, 0});  // 1002 with three bytes of its body
    return true;
  });
  open();
  ASSERT_TRUE(waitForDisconnect());
  EXPECT_EQ(disconnectType(), CasSession::kDisconnectNetwork);
  EXPECT_FALSE(delegate_->saw("login"));
  EXPECT_TRUE(session_->isClosed());
}

TEST_F(CasSessionSnapshot, AFrameRightBehindTheLoginReplyIsReadWithTheNewKey) {
  const std::string initialKey = RoomSignallingSettings::shared().casInitialEncryptKey();
  const std::string newKey = "K2D7A0B3-5C19-4F62-8E4D-B1C07F3K";
  const Bytes marker = statusMarker(0x4321);
  server_.setHandler(STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kMsgId, [&](peers::ScriptedRoomServer& server, auto, const auto&) {
    STRU_CL_CAS_LOGIN_ROOM_RS rs;
    rs.result = STRU_CL_CAS_LOGIN_ROOM_RS::kAdmitted;
    rs.sessionKey = 77;
    rs.keyLen = static_cast<uint16_t>(newKey.size());
    std::memcpy(rs.newKey, newKey.data(), newKey.size());
    // The reply under the initial key and, in the same write, a frame under the new one.
    Bytes both = frameUnder(initialKey, body(rs));
    const Bytes next = frameUnder(newKey, marker);
    both.insert(both.end(), next.begin(), next.end());
    server.sendRawToAll(both);
    return true;
  });
  openAndLogin();
  ASSERT_TRUE(loop_.runUntil([&] { return session_->roomStatus() == 0x4321; }, 5s));
  EXPECT_EQ(session_->sessionKey(), 77);
}

}  // namespace
