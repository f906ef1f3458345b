#pragma once

#include <memory>
#include <string>

#include "peers/PeerHost.h"

namespace peers {
class RechargeWorld;
}

// The loopback service the headless client starts when no service is named: the room
// servers of the demo world and the HTTP service that lists them, with a first index page
// of the demo rooms and the recharge routes. Orders are signed with the deployment's signing
// text, or, when none is set, with a random one made for this run and given to the client too.
class LoopbackService {
 public:
  LoopbackService();
  std::string baseUrl() const { return baseUrl_; }
  peers::PeerHost& host() { return host_; }
  // The recharge side of the service: orders, receipts, balances.
  [[nodiscard]] const std::shared_ptr<peers::RechargeWorld>& recharge() const { return recharge_; }

 private:
  peers::PeerHost host_;
  std::string baseUrl_;
  std::shared_ptr<peers::RechargeWorld> recharge_;
};
