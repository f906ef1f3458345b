/*
 * Fills the shared tables of screen makers, so that the room kit and the recharge screens can open
 * payment screens through them. The recharge route is wrapped: in-app purchases go on to the maker
 * that was there before, other entries get the chooser.
 */
#include "PaymentScreens.h"

#include "account/CommonWebViewController.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "recharge/RechargeScreens.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/phonecard/RechargePhoneChanelTypeViewController.h"
#include "recharge/vip/VIPCenterViewController.h"
#include "roomkit/RoomRouter.h"

void installPaymentScreens() {
  auto& routes = RoomRouter::shared();
  // The capture copies the present maker before the assignment replaces it. Whatever is installed
  // later isn't seen by this copy, hence the order at start.
  routes.recharge = [coinList = routes.recharge](const RechargeRoute& route) -> RoomRouter::ScreenPtr {
    // Null when no coin list had been installed, so callers must expect no screen.
    if (route.entry == RechargeRoute::Entry::kInAppPurchase) return coinList ? coinList(route) : nullptr;
    RechargeModeViewController::Options options;
    options.roomId = route.roomId;
    options.anchorId = route.anchorIds;
    options.amount = route.amount;
    // A cast by number: the offer values and RechargeStyle must keep the same numbering.
    options.style = static_cast<RechargeStyle>(route.offer);
    return RechargeModeViewController::make(options);
  };
  routes.vipCenter = [](const VipCenterRoute& route) -> RoomRouter::ScreenPtr {
    return VIPCenterViewController::make(static_cast<int32_t>(route.page), route.roomId, route.anchorIds);
  };
  auto& screens = RechargeScreens::shared();
  screens.serviceRoom = [](const std::shared_ptr<QVRoomItem>& room, int32_t popLayer) -> RechargeScreens::ScreenPtr {
    auto screen = QVLiveRoomViewController::make(room, std::nullopt, popLayer);
    screen->setIsFromRechargeFailed(true);
    return screen;
  };
  screens.webPage = [](const std::string& url, const std::string& title) -> RechargeScreens::ScreenPtr {
    return CommonWebViewController::makeWithTitle(url, title);
  };
  screens.phoneCardOperators = [](const std::string& roomId,
                                  const std::string& anchorId) -> RechargeScreens::ScreenPtr {
    return RechargePhoneChanelTypeViewController::make(roomId, anchorId);
  };
}
