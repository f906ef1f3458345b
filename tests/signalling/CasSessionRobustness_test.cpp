/*
 * Drives a chat session against a scripted local server that misbehaves, or against no server, and
 * checks what the session reports. Malformed traffic must be skipped: the first test follows each
 * bad input with a valid status message and waits until the session shows that status. Lost,
 * silent or unreachable servers must instead end in a disconnect of type 1. The tests with a
 * server first let the session log in and settle, since the expected member count and callback
 * list build on that.
 */
#include <gtest/gtest.h>

#include "CasSessionFixture.h"
#include "foundation/CTcpPackBuf.h"
#include "signalling/CasRoomMessages.h"

namespace {

using namespace roomtest;
using Bytes = std::vector<uint8_t>;

class CasSessionRobustness : public CasSessionFixture {
 protected:
  // A room-status message that shows, once handled, that everything before it was survived.
  Bytes statusMarker(int status) {
    STRU_CL_CAS_ROOM_PROPERTY_ID props;
    props.count = 1;
    props.properties[0].propertyType = 5;
    props.properties[0].valueLen = 4;
    // Copies the int in host byte order, so valueLen must stay 4 to match; roomStatus() later
    // yields the same number.
    std::memcpy(props.properties[0].value, &status, 4);
    return body(props);
  }
  // A frame under a key nobody uses: framing intact, the body deciphers to noise.
  static Bytes foreignFrame(const Bytes& plain) {
    CTcpPackBuf packer;
    const std::string key = "ZZZZZZZZZZZZZZZZ";
    packer.SetEncryptKey(key.data(), static_cast<int>(key.size()));
    char out[CTcpPackBuf::kMaxFrameLen];
    const int n = packer.Pack(reinterpret_cast<const char*>(plain.data()), static_cast<unsigned short>(plain.size()),
                              out, sizeof out, 1);
    return Bytes(out, out + n);
  }
};

TEST_F(CasSessionRobustness, BadInputIsSkippedAndTheSessionGoesOn) {
  openAndSettle();
  // Bytes 7 and 8, 0x10 0x08, read low byte first give 0x0810 = 2064, yet only 51 bytes are sent
  // in all.
  Bytes overLong = {0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x01, 0x10, 0x08, 0x00, 0x00};  // N = 2064
  overLong.resize(overLong.size() + 40, 0xAB);
  STRU_CL_CAS_USER_INFO_LIST_ID_V5 oneMember;
  oneMember.count = 1;
  oneMember.users.emplace_back();
  oneMember.users[0].userId = 4141;
  Bytes cutBody = body(oneMember);  // a whole body for one member...
  cutBody[6] = 50;                  // ...whose count (after id and first value) then claims 50

  struct Case {
    const char* name;
    Bytes raw;    // written as it is
    Bytes plain;  // framed under the connection's key
  } cases[] = {
      {"garbage", Bytes(300, 0x5A), {}},
      {"over-long length", overLong, {}},
      {"foreign key", foreignFrame(statusMarker(0x7777)), {}},
      {"too short for an id", {}, {0x10}},
      {"member list cut short", {}, cutBody},
      {"unknown id", {}, {0xF0, 0x03, 1, 2, 3}},
      {"login reply cut short", {}, {0xEA, 0x03, 1, 2}},
  };
  // Each case waits for its own value, 0x101 to 0x107, so an earlier marker cannot satisfy a later
  // wait. The foreign frame carries 0x7777, outside that range.
  int marker = 0x100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.raw.empty()) server_.sendRawToAll(c.raw);
    if (!c.plain.empty()) server_.sendToAll(c.plain);
    server_.sendToAll(statusMarker(++marker));
    ASSERT_TRUE(loop_.runUntil([&] { return session_->roomStatus() == marker; }, 5s));
  }
  EXPECT_FALSE(session_->isClosed());
  // The cut list is dropped whole: even its one complete member, 4141, is not added, and the six
  // from login remain.
  EXPECT_EQ(session_->getUserItemFromUserListWithUserId("4141"), nullptr);
  EXPECT_EQ(session_->userList().size(), 6u);
  EXPECT_FALSE(delegate_->saw("disconnect"));
}

TEST_F(CasSessionRobustness, AServerThatClosesMidFrameIsANetworkLoss) {
  openAndSettle();
  Bytes half = foreignFrame(statusMarker(1));
  // With half the frame missing it can never complete, so its key does not matter here.
  half.resize(half.size() / 2);
  server_.sendRawToAll(half);
  server_.dropAll();
  ASSERT_TRUE(waitForDisconnect());
  EXPECT_EQ(disconnectType(), 1);
}

TEST_F(CasSessionRobustness, AServerThatStopsAnsweringIsANetworkLoss) {
  RoomSignallingSettings::shared().setTcpIoTimeout(2s);
  openAndSettle();
  server_.setDeaf(true);
  ASSERT_TRUE(waitForDisconnect());
  EXPECT_EQ(disconnectType(), 1);
  // Comparing the whole list also proves that the disconnect is reported just once.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"connect", "login", "disconnect"}));
}

TEST_F(CasSessionRobustness, AServerThatIsNotThereIsANetworkLoss) {
  struct Case {
    const char* name;
    std::string host;
    uint16_t port;
  } cases[] = {{"refused", "127.0.0.1", 1}, {"unresolved", "no-such-host.invalid", 80}, {"no address", "", 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log for each case keeps the previous case's "disconnect" from ending this wait
    // early.
    delegate_ = std::make_shared<DelegateLog>();
    setup_.host = c.host;
    session_ = makeCasSession(c.port, setup_, delegate_);
    // open() succeeds even for an empty host; the failure arrives later through the delegate, with
    // no "connect" before it.
    ASSERT_TRUE(session_->open());
    ASSERT_TRUE(waitForDisconnect());
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"disconnect"}));
    EXPECT_EQ(disconnectType(), 1);
  }
}

}  // namespace
