#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

class QVRoomItem;

// The screens of other subsystems that the recharge screens open, one maker each; app/ installs
// them. An empty maker opens nothing. Main thread only.
struct RechargeScreens {
  using ScreenPtr = std::shared_ptr<platform::ui::ViewController>;
  // The customer-service room, opened from a failed recharge: leaving it pops `popLayer` screens.
  std::function<ScreenPtr(const std::shared_ptr<QVRoomItem>& room, int32_t popLayer)> serviceRoom;
  // The in-app web page on `url` with `title`.
  std::function<ScreenPtr(const std::string& url, const std::string& title)> webPage;
  // The phone-card operator chooser for the room and its performers.
  std::function<ScreenPtr(const std::string& roomId, const std::string& anchorId)> phoneCardOperators;

  static RechargeScreens& shared();
};

// Deployment settings of the recharge screens.
struct RechargeSettings {
  // The customer-service telephone number ("tel://" + it is opened); empty: none is dialled.
  std::string serviceTelephone;
  // The customer-service room.
  std::string serviceRoomId = "205811";
  // Hosts besides the service's own whose pages may drive the web recharge page through in-app
  // links: the payment providers' return pages (comma-separated in KUV_PAYMENT_RETURN_HOSTS).
  std::vector<std::string> paymentReturnHosts;

  // KUV_SERVICE_TELEPHONE, KUV_SERVICE_ROOM_ID and KUV_PAYMENT_RETURN_HOSTS when set, else the
  // defaults.
  static RechargeSettings& shared();
};
