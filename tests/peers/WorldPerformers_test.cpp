// The loopback world names each performer once: the speaker a room's microphone announces is the
// room's anchor of the home lists, and the service's user look-up and the follows list name them
// as the room does, with the picture the lists show.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "peers/world/CommunityService.h"
#include "platform/TestMainLoop.h"
#include "signalling/CasSession.h"
#include "signalling/QVMicItem.h"
#include "signalling/RoomSignallingSettings.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

struct Seen : CasSessionDelegate {
  void casSessionLoginSuccess(const platform::UserInfo&) override { loggedIn = true; }
  bool loggedIn = false;
};

struct Performer {
  std::string id;
  std::string name;
};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class WorldPerformers : public ::testing::Test {
 protected:
  // The clips playing: the road on which the microphones' speakers used to be renamed.
  peers::CommunityService service{{testsupport::dataPath("media"), std::chrono::seconds(60)}};
  platform::TestMainLoop loop{platform::ClockMode::Real};

  uint16_t chatPort() {
    for (const auto& peer : service.host().peers()) {
      if (peer->name() == "chat-server") return peer->port();
    }
    return 0;
  }

  // The speakers of the room's microphones, as a visitor of the room hears them announced.
  std::vector<Performer> speakersOf(int roomId) {
    auto room = std::make_shared<QVRoomItem>();
    room->roomId = std::to_string(roomId);
    room->casSvrItem = SvrItem{};
    room->casSvrItem->svrAddr = "127.0.0.1";
    room->casSvrItem->svrPort = std::to_string(chatPort());
    auto seen = std::make_shared<Seen>();
    auto cas = CasSession::initWithIspType(1);
    cas->setDelegate(seen);
    auto user = std::make_shared<UserItem>();
    user->userID = "10000012345";
    user->userName = "游客1234";
    user->setMeck("0");
    cas->setUserItem(user);
    cas->setRoomItem(room);
    cas->setSvrItem(*room->casSvrItem);
    cas->setEncryptKey(bytes(RoomSignallingSettings::shared().casInitialEncryptKey()));
    const auto* world = service.world().room(roomId);
    const size_t mics = world ? static_cast<size_t>(world->mics) : 0;
    std::vector<Performer> speakers;
    if (!cas->open()) return speakers;
    if (loop.runUntil([&] { return seen->loggedIn && cas->micList().size() == mics; }, 10s)) {
      for (const auto& mic : cas->micList()) {
        speakers.push_back({mic->speakUserItem->userID, mic->speakUserItem->userName});
      }
    }
    cas->close();
    return speakers;
  }

  Json get(const std::string& path) {
    httplib::Client client(service.baseUrl());
    const auto result = client.Get(path);
    EXPECT_TRUE(result && result->status == 200) << path;
    return result ? Json::parse(result->body, nullptr, false)["content"] : Json();
  }
};

TEST_F(WorldPerformers, TheRoomTheListsAndTheServiceNameEachPerformerAlike) {
  // The demo's music room (three microphones), a generated room with a named anchor and two
  // microphones, one whose anchor set no name (the lists show the room's name), and one whose
  // anchor's id is of those the service gives the default portrait when they are not performing.
  for (const int roomId : {12345, 100102, 100104, 100110}) {
    SCOPED_TRACE(roomId);
    const auto* room = service.world().room(roomId);
    ASSERT_NE(room, nullptr);
    const auto speakers = speakersOf(roomId);
    ASSERT_EQ(speakers.size(), static_cast<size_t>(room->mics));
    EXPECT_EQ(speakers[0].id, room->anchorId) << "the first microphone is the anchor the lists show";
    EXPECT_EQ(speakers[0].name, room->anchorName.empty() ? room->name : room->anchorName);

    std::string ids;
    for (const auto& s : speakers) ids += (ids.empty() ? "" : ",") + s.id;
    const auto users = get("/user/getmultiuserinfowithrelation.do?kuvkuv_id=880001&kuvkuv_ids=" + ids)["userinfo"];
    ASSERT_EQ(users.size(), speakers.size());
    const auto portraits = get("/user/getusercommoninfo.do?uids=" + ids)["list"];
    ASSERT_EQ(portraits.size(), speakers.size());
    for (size_t i = 0; i < speakers.size(); ++i) {
      EXPECT_EQ(users[i]["kuvkuv_id"], speakers[i].id);
      EXPECT_EQ(users[i]["kuvkuv_name"], speakers[i].name) << "microphone " << i;
      EXPECT_EQ(portraits[i]["portrait"], users[i]["face"]) << "microphone " << i;
    }
  }
}

}  // namespace
