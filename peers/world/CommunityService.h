#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "peers/PeerHost.h"
#include "peers/world/CommunityWorld.h"

namespace peers {

class GiftLedger;
class HttpServicePeer;

// The whole loopback community on 127.0.0.1: the HTTP service answering every area of the world
// (WorldAreas.h), the room-query and chat servers carrying the world's rooms (chat lines, gifts
// and flowers every few seconds), and, when the clip folder holds the fixture clips, the media
// server whose clips the rooms' microphones play.
class CommunityService {
 public:
  struct Options {
    std::filesystem::path mediaClips;  // empty or missing: no media server, the rooms play nothing
    std::chrono::seconds mediaLifetime{std::chrono::minutes(10)};
    std::string videoClip = "v320.h264";  // the clip in `mediaClips` every microphone's video plays
    // The version the version check names as the newest (dotted numbers); empty: the asker's own,
    // so no update is offered.
    std::string newestVersion{};
    // The key of the world's login tokens (CommunityWorld::setTokenKey): a service started with the
    // key of an earlier one knows its logins. Empty: logins live as long as the service.
    std::string tokenKey{};
  };

  explicit CommunityService(const Options& options);
  CommunityService(const CommunityService&) = delete;
  CommunityService& operator=(const CommunityService&) = delete;

  [[nodiscard]] std::string baseUrl() const { return baseUrl_; }
  [[nodiscard]] bool playsMedia() const { return playsMedia_; }
  PeerHost& host() { return host_; }
  // The HTTP service, for routes the world does not hold (the app's recharge routes).
  HttpServicePeer& http() { return *http_; }
  [[nodiscard]] const CommunityWorld& world() const { return *world_; }
  // What gifts cost: the app gives it the wallet of its balances.
  [[nodiscard]] GiftLedger& gifts() { return *gifts_; }

 private:
  PeerHost host_;
  std::shared_ptr<CommunityWorld> world_;
  HttpServicePeer* http_ = nullptr;  // owned by host_
  std::shared_ptr<GiftLedger> gifts_;
  std::string baseUrl_;
  bool playsMedia_ = false;
};

}  // namespace peers
