/*
 * Supplies the fixtures for room session tests: one fixed room for the scripted server, a chat
 * session configured to reach a server on a given port, and readers for what was recorded. A test
 * usually hands the room to the server, builds the session with the port and a delegate, and opens
 * it itself. Afterwards it checks the delegate calls and the system messages. Room number 12345 is
 * also the default of SessionSetup, so the two sides match unless a test changes one.
 */
#include "RoomSessionTestSupport.h"

#include <gtest/gtest.h>

#include "dataservice/QVRoomItem.h"
#include "platform/NotificationCenter.h"
#include "signalling/BaseSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSession.h"
#include "signalling/KUVTcpNet.h"
#include "signalling/RoomSignallingSettings.h"

namespace roomtest {

std::vector<std::string> NotificationLog::systemTexts(int type) const {
  std::vector<std::string> out;
  for (const auto& n : all(kSystemMsgIDNotification)) {
    const int* t = n.value<int>(kNewSystemMsgIDNotificationTypeKey);
    const std::string* text = n.value<std::string>(kSystemMsgIDNotificationMsgKey);
    // A notification lacking the type or the text as the expected C++ type is passed over, so a
    // missing entry in the result can also mean a differently typed value.
    if (t && *t == type && text) out.push_back(*text);
  }
  return out;
}

// Matches the whole string and tells nothing about order or repeats; compare `calls` directly for
// those.
bool DelegateLog::saw(const std::string& call) const {
  for (const auto& c : calls) {
    if (c == call) return true;
  }
  return false;
}

peers::ChatRoomSetup testRoom() {
  peers::ChatRoomSetup room;
  room.roomId = 12345;
  room.name = "测试房间";
  room.roomStatus = 0x10;
  room.flowerNumber = 3;
  room.members = {
      {9, "九号", 0, 0x1BC26D7B, 0, 0},
      {5, "五号", 0, 0x1BC26D7B, 0, 0},
      {880001, "主播", 120, 0x1BC26D7B, static_cast<int64_t>(uint64_t{15} << 60), int64_t{16} << 25},
      {880002, "管理", 50, 0x1BC26D7B, static_cast<int64_t>(uint64_t{1} << 35), 0},
      {880005, "隐身", 100, 0x1BC26D7B | 0x80, 0, 0},
  };
  room.mics = {{0, 880001, 100001, 200001}, {1, 880002, 100002, 200002}, {2, 9, 100003, 200003}};
  // 777 is not among the members above, so the waiting list also covers an id without a member
  // entry.
  room.waitingUserIds = {5, 777};
  room.audio.codecType = 1;
  room.audio.sampleRate = 48000;
  room.audio.channels = 2;
  room.audio.bitsPerSample = 16;
  room.audio.bandwidth = 64;
  room.audio.perPacketTime = 20;
  // The first two widths are equal; only the third configuration can be told apart by its size.
  for (int16_t w : {320, 320, 176}) {
    STRU_VIDEO_CONFIG_INFO v;
    v.codecType = 7;
    v.width = w;
    v.height = 240;
    v.framesPerSecond = 15;
    room.videos.push_back(v);
  }
  room.mediaAddr = "10.0.0.5";
  room.mediaPort = 1935;
  room.mediaServers = {{39, 1, 2, "10.0.0.7", 9002}, {39, 2, 1, "10.0.0.8", 9001}, {12, 3, 1, "10.0.0.9", 9000}};
  return room;
}

std::shared_ptr<CasSession> makeCasSession(uint16_t port, const SessionSetup& setup,
                                           const std::shared_ptr<CasSessionDelegate>& delegate) {
  auto session = CasSession::initWithIspType(setup.ispType);
  session->setDelegate(delegate);
  auto user = std::make_shared<UserItem>();
  user->userID = setup.userId;
  user->userName = setup.userName;
  user->setMeck(setup.meck);
  session->setUserItem(user);
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = std::to_string(setup.roomId);
  // An empty password leaves roomPwd as the new room item has it, instead of assigning an empty
  // string.
  if (!setup.password.empty()) room->roomPwd = setup.password;
  session->setRoomItem(room);
  SvrItem server;
  server.svrAddr = setup.host;
  server.svrPort = std::to_string(port);
  session->setSvrItem(server);
  // The named string keeps both iterators below on the same object; the key is its bytes without a
  // terminator.
  const std::string key = RoomSignallingSettings::shared().casInitialEncryptKey();
  session->setEncryptKey(std::vector<uint8_t>(key.begin(), key.end()));
  return session;
}

}  // namespace roomtest
