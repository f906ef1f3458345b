#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "peers/PeerHost.h"
#include "peers/world/CommunityService.h"

namespace peers {
class RechargeWorld;
}

// The loopback service the client starts when no service is named: the community service (its
// world's HTTP areas, room servers and, when `mediaClips` holds the fixture clips, the media
// server) with the recharge routes. Orders are signed with the deployment's signing
// text, or, when none is set, with a random one made for this run and given to the client too.
// The microphones' video is the folder's `videoClip`.
class LoopbackService {
 public:
  // `newestVersion`: what the version check names as the newest (empty: the client's own).
  explicit LoopbackService(const std::filesystem::path& mediaClips, const std::string& videoClip = "v320.h264",
                           const std::string& newestVersion = {});
  [[nodiscard]] std::string baseUrl() const { return community_.baseUrl(); }
  [[nodiscard]] bool playsMedia() const { return community_.playsMedia(); }
  peers::PeerHost& host() { return community_.host(); }
  // The SMS code the service last sent to a phone (its log prints it too).
  [[nodiscard]] std::optional<std::string> smsCodeFor(const std::string& phone) const {
    return community_.world().smsCodeFor(phone);
  }
  // The recharge side of the service: orders, receipts, balances.
  [[nodiscard]] const std::shared_ptr<peers::RechargeWorld>& recharge() const { return recharge_; }

 private:
  peers::CommunityService community_;
  std::shared_ptr<peers::RechargeWorld> recharge_;
};
