#include "LoopbackService.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "peers/HttpServicePeer.h"
#include "peers/RechargeRoutes.h"
#include "peers/media/LoopbackMediaStarter.h"
#include "peers/room/ChatRoomSetup.h"
#include "peers/room/RoomPeers.h"
#include "platform/Uuid.h"

LoopbackService::LoopbackService() {
  // The media server of the demo rooms' microphones, when its clips are at hand; the rooms'
  // microphones then play its clips.
  auto media = peers::StartLoopbackMediaServer("tests/data/media", std::chrono::minutes(10));
  std::optional<uint16_t> mediaPort;
  if (media) mediaPort = media->port();
  peers::addRoomPeers(host_, mediaPort);
  std::vector<peers::HttpServicePeer::Server> servers;
  for (const auto& peer : host_.peers()) {
    if (peer->name() == "room-query-server") servers.push_back({"127.0.0.1", peer->port(), 0, "cqs-1"});
  }
  auto http = std::make_unique<peers::HttpServicePeer>();
  http->installDemoService(servers);
  // The first index page lists the demo rooms.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& room : peers::demoRooms()) {
    list.push_back({{"roomid", std::to_string(room.roomId)},
                    {"roomname", room.name},
                    {"online", std::to_string(room.members.size())},
                    {"micnum", std::to_string(room.mics.size())}});
  }
  peers::HttpServicePeer::Reply index;
  index.body = peers::HttpServicePeer::envelope("0", "", nlohmann::ordered_json{{"list", list}}.dump());
  http->setReply("/index/getindex.do", index);
  // The profile of the demo's guest (the init answer's guest id and name), whom the recharge
  // routes credit.
  peers::HttpServicePeer::Reply profile;
  profile.body = peers::HttpServicePeer::envelope("0", "", R"({"kuvkuv_id":"10000012345","kuvkuv_name":"1234"})");
  http->setReply("/user/getuserinfo.do", profile);
  std::string signingText = RechargeOrderSign::signingConstant();
  if (signingText.empty()) {
    // 11 random hexadecimal digits, this run's only.
    for (const char c : platform::Uuid::generate()) {
      if (c != '-' && signingText.size() < 11) signingText += c;
    }
    RechargeOrderSign::setSigningConstant(signingText);
  }
  recharge_ = std::make_shared<peers::RechargeWorld>(signingText, NetConfiguration::sharedNetConfig().getOemid());
  peers::installRechargeRoutes(*http, recharge_);
  baseUrl_ = http->baseUrl();
  host_.add(std::move(http));
  if (media) host_.add(std::move(media));
}
