#pragma once

#include <string>

#include "peers/PeerHost.h"

// The loopback service the headless client starts when no service is named: the room
// servers of the demo world and the HTTP service that lists them, with a first index page
// of the demo rooms.
class LoopbackService {
 public:
  LoopbackService();
  std::string baseUrl() const { return baseUrl_; }
  peers::PeerHost& host() { return host_; }

 private:
  peers::PeerHost host_;
  std::string baseUrl_;
};
