/*
 * Exercises the framed, encrypted TCP client against a loopback server that shares its key. A test
 * sets the key, connects and sends; data sent before the connection is up is queued. Callbacks of
 * both ends write into one Log under its mutex, and tests wait on its condition for what they
 * expect. The same wait with a short limit shows that something does not happen.
 */
#include "signalling/KUVTcpNet.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "foundation/CTcpPackBuf.h"
#include "peers/room/RoomFrameServer.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using peers::RoomFrameServer;

// Both ends and frameOf() use this one key; a frame packed under another could not be read.
const std::string kKey = "0123456789ABCDEF0123456789ABCDEF";

Bytes keyBytes() { return Bytes(kKey.begin(), kKey.end()); }

// Everything both ends saw, with a condition to wait on instead of sleeping.
struct Log {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Bytes> clientBodies;
  std::vector<int32_t> disconnects;
  int connects = 0;
  std::vector<Bytes> serverBodies;
  std::vector<RoomFrameServer::ConnectionId> accepted;
  int serverCloses = 0;

  // `f` runs with the mutex held, so it must not call change() or waitFor() itself, as std::mutex
  // cannot be locked twice by one thread.
  template <typename F>
  void change(F f) {
    std::lock_guard lock(mutex);
    f();
    cv.notify_all();
  }
  // `pred` is evaluated under the lock and may read the fields directly. The result is the last
  // value of `pred`, so false means that the limit passed without it coming true.
  template <typename Pred>
  bool waitFor(Pred pred, std::chrono::milliseconds limit = 60s) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, pred);
  }
};

// The three overloads are told apart by their arguments alone: a body, a disconnect code, or the
// host and port of a new connection.
class Client : public KUVTcpNetDelegate {
 public:
  explicit Client(Log& log) : log_(log) {}
  void tcpNet(KUVTcpNet&, const std::vector<uint8_t>& body) override {
    log_.change([&] { log_.clientBodies.push_back(body); });
  }
  void tcpNet(KUVTcpNet&, int32_t code) override {
    log_.change([&] { log_.disconnects.push_back(code); });
  }
  void tcpNet(KUVTcpNet&, const std::string&, uint16_t) override {
    log_.change([&] { ++log_.connects; });
  }

 private:
  Log& log_;
};

class KUVTcpNetTest : public ::testing::Test {
 protected:
  // The callbacks use log_, which is declared before server_ and is therefore built earlier and
  // destroyed later than the server that calls them.
  KUVTcpNetTest()
      : server_(kKey, {[this](RoomFrameServer::ConnectionId id) { log_.change([&] { log_.accepted.push_back(id); }); },
                       [this](RoomFrameServer::ConnectionId, const Bytes& body) {
                         log_.change([&] { log_.serverBodies.push_back(body); });
                       },
                       [this](RoomFrameServer::ConnectionId) { log_.change([&] { ++log_.serverCloses; }); }}) {
    net_->setDelegate(client_);
  }
  // Client first, then server, so the stop is not seen as a lost connection. The settings are
  // shared by the whole process, so a time-out shortened by one test has to be put back for the
  // next.
  ~KUVTcpNetTest() override {
    net_->disconnect();
    server_.stop();
    RoomSignallingSettings::shared().restoreDefaults();
  }

  // A frame as the server would send it, under the test key.
  static Bytes frameOf(const Bytes& body) {
    CTcpPackBuf packer;
    packer.SetEncryptKey(kKey.data(), static_cast<int>(kKey.size()));
    char out[CTcpPackBuf::kMaxFrameLen];
    const int n = packer.Pack(reinterpret_cast<const char*>(body.data()), static_cast<unsigned short>(body.size()), out,
                              sizeof out, 1);
    // Only the first n bytes of the buffer are the frame; the rest is unused room.
    return Bytes(out, out + n);
  }

  Log log_;
  RoomFrameServer server_;
  std::shared_ptr<Client> client_ = std::make_shared<Client>(log_);
  std::shared_ptr<KUVTcpNet> net_ = KUVTcpNet::create();
};

TEST_F(KUVTcpNetTest, RefusesToSendBeforeAKeyIsSet) {
  EXPECT_FALSE(net_->sendData({0x01, 0x02}, 1));
  EXPECT_TRUE(net_->setEncryptKey(keyBytes()));
  // With a key, sending succeeds even without a connection, because the frame is only queued.
  EXPECT_TRUE(net_->sendData({0x01, 0x02}, 1));
  // The key is set by now, so it is the length of 1949 bytes that gets this body refused.
  EXPECT_FALSE(net_->sendData(Bytes(1949, 0x55), 1));
}

TEST_F(KUVTcpNetTest, SendsInOrderAfterConnectingAndHandsOverEachBodyOfOneRead) {
  ASSERT_TRUE(net_->setEncryptKey(keyBytes()));
  ASSERT_TRUE(net_->connect("127.0.0.1", server_.port()));
  // Queued before the connection is up: written in order right after it.
  ASSERT_TRUE(net_->sendData({0xEB, 0x03, 'a'}, 1));
  ASSERT_TRUE(net_->sendData({0xEB, 0x03, 'b'}, 1));
  ASSERT_TRUE(log_.waitFor([&] { return log_.serverBodies.size() == 2; }));
  EXPECT_EQ(log_.serverBodies[0], (Bytes{0xEB, 0x03, 'a'}));
  EXPECT_EQ(log_.serverBodies[1], (Bytes{0xEB, 0x03, 'b'}));
  EXPECT_EQ(log_.connects, 1);
  EXPECT_TRUE(net_->isConnected());

  // Two frames in one write reach the delegate as two bodies, in order.
  Bytes two = frameOf({0x01, 0x00, 'x'});
  const Bytes second = frameOf({0x02, 0x00, 'y'});
  // Joined before sending, so that both frames can arrive in a single read and the client has to
  // split them itself.
  two.insert(two.end(), second.begin(), second.end());
  // The bytes are framed already, so they go out raw; send() is for plain bodies.
  server_.sendRaw(log_.accepted.at(0), two);
  ASSERT_TRUE(log_.waitFor([&] { return log_.clientBodies.size() == 2; }));
  EXPECT_EQ(log_.clientBodies[0], (Bytes{0x01, 0x00, 'x'}));
  EXPECT_EQ(log_.clientBodies[1], (Bytes{0x02, 0x00, 'y'}));
}

TEST_F(KUVTcpNetTest, ServerCloseIsReportedOnce) {
  ASSERT_TRUE(net_->setEncryptKey(keyBytes()));
  net_->connect("127.0.0.1", server_.port());
  net_->sendData({0x01, 0x00}, 1);  // starts reading
  ASSERT_TRUE(log_.waitFor([&] { return log_.serverBodies.size() == 1; }));
  server_.closeAll();
  ASSERT_TRUE(log_.waitFor([&] { return !log_.disconnects.empty(); }));
  // Expects the wait to run out: a second report within 100 ms would make it return true.
  EXPECT_FALSE(log_.waitFor([&] { return log_.disconnects.size() > 1; }, 100ms));
  EXPECT_FALSE(net_->isConnected());
}

TEST_F(KUVTcpNetTest, DisconnectClosesTheSocketWithoutReportAndStopsDelivery) {
  ASSERT_TRUE(net_->setEncryptKey(keyBytes()));
  net_->connect("127.0.0.1", server_.port());
  net_->sendData({0x01, 0x00}, 1);
  ASSERT_TRUE(log_.waitFor([&] { return log_.serverBodies.size() == 1; }));
  net_->disconnect();
  // Sent after the client has let go, so this body must not reach the delegate any more.
  server_.send(log_.accepted.at(0), {0x09, 0x00});
  // The server seeing the close proves that the socket was really shut, not merely ignored by the
  // client.
  ASSERT_TRUE(log_.waitFor([&] { return log_.serverCloses == 1; }));
  EXPECT_FALSE(log_.waitFor([&] { return !log_.clientBodies.empty() || !log_.disconnects.empty(); }, 100ms));
}

TEST_F(KUVTcpNetTest, ConnectionsThatCannotStartAreReported) {
  // Neither host leads to a connection. Names under .invalid are reserved and never resolve, so
  // the first row needs no particular network set-up.
  struct Case {
    const char* host;
    int32_t code;
  } cases[] = {{"no-such-host.invalid", KUVTcpNet::kHostNotResolvedCode}, {"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto net = KUVTcpNet::create();
    net->setDelegate(client_);
    net->setEncryptKey(keyBytes());
    // Cleared for each row; otherwise the code of the previous row would end the wait at once.
    log_.change([&] { log_.disconnects.clear(); });
    net->connect(c.host, 80);
    ASSERT_TRUE(log_.waitFor([&] { return !log_.disconnects.empty(); }, 60s));
    EXPECT_EQ(log_.disconnects[0], c.code);
    net->disconnect();
  }
}

TEST_F(KUVTcpNetTest, ASilentServerEndsTheConnectionAfterTheReadTimeOut) {
  // Set before connecting, so that it is in force when the reading starts; the fixture's
  // destructor restores the default.
  RoomSignallingSettings::shared().setTcpIoTimeout(200ms);
  // The connection stays open but nothing comes back, so only the read time-out can end it.
  server_.setDeaf(true);
  ASSERT_TRUE(net_->setEncryptKey(keyBytes()));
  net_->connect("127.0.0.1", server_.port());
  net_->sendData({0x01, 0x00}, 1);
  ASSERT_TRUE(log_.waitFor([&] { return !log_.disconnects.empty(); }));
  EXPECT_EQ(log_.disconnects[0], 4);
}

}  // namespace
