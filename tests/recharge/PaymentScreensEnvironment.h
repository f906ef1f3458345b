#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RechargeFixture.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/TokenManager.h"
#include "peers/world/CommunityWorld.h"
#include "peers/world/PaymentWorld.h"
#include "peers/world/WorldAreas.h"
#include "platform/Analytics.h"
#include "platform/PaymentKits.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/RechargeScreens.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "support/stack/ScreenStackEnvironment.h"

namespace rechargetest {

// A screen that stands for the screens under a recharge screen on the stack.
class FillerScreen : public BaseUIViewController {
 public:
  explicit FillerScreen(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "Filler:" + name_; }

 private:
  std::string name_;
};

// A sandbox, a Wi-Fi network, the loopback community service with every area (the payments
// area among them) and the recharge routes on one ledger, the user kTestUser, a key window with
// the root stack, and payment kits that answer only when told. Virtual clock; a request's answer
// is waited for in real time (runUntil), while virtual time stands still.
struct PaymentScreensEnvironment : testsupport::ScreenStackEnvironment {
  std::shared_ptr<peers::CommunityWorld> world =
      std::make_shared<peers::CommunityWorld>(peers::CommunityWorld::makeDemo());
  std::shared_ptr<peers::RechargeWorld> recharge;
  std::shared_ptr<peers::PaymentWorld> payments;
  std::shared_ptr<FillerScreen> root = std::make_shared<FillerScreen>("root");
  std::shared_ptr<platform::FakeWalletKit> wallet = std::make_shared<platform::FakeWalletKit>();
  std::shared_ptr<platform::FakeCardPlugin> card = std::make_shared<platform::FakeCardPlugin>();
  // What the service-room maker was asked for: room id and pop layer.
  std::vector<std::pair<std::string, int32_t>> serviceRooms;

  PaymentScreensEnvironment() {
    platform::Analytics::shared().clear();
    peers::WorldContext context{world, service, {}};
    peers::installWorld(context);
    recharge =
        std::make_shared<peers::RechargeWorld>(kDummySigningText, NetConfiguration::sharedNetConfig().getOemid());
    peers::installRechargeRoutes(service, recharge);
    // The profile names the test's user, so a screen's user-info answer keeps the id (in place of
    // the world's, which knows no such user).
    peers::HttpServicePeer::Reply profile;
    profile.body = peers::HttpServicePeer::envelope("0", "", R"({"kuvkuv_id":"10086","kuvkuv_name":"buyer"})");
    service.setHandler("/user/getuserinfo.do", [profile](const peers::HttpServicePeer::Seen&) { return profile; });
    payments = peers::PaymentWorld::of(service);
    const auto ledger = recharge;
    payments->configure({kDummySigningText, NetConfiguration::sharedNetConfig().getOemid(),
                         [ledger](const std::string& user, int64_t coins) { ledger->credit(user, coins); }});
    configureClient(service.baseUrl());
    // The requests name the test's user too (the balance is the identity header's).
    TokenManager::shareTokenManager().savingUserCurrentUid(kTestUser, "buyer");
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
    NetConfiguration::setDefaultBaseUrl(service.baseUrl());
    platform::AlipayWalletKit::setShared(wallet);
    platform::UPPayPlugin::setShared(card);
    RechargeScreens::shared().serviceRoom = [this](const std::shared_ptr<QVRoomItem>& room, int32_t layer) {
      serviceRooms.emplace_back(room && room->roomId ? *room->roomId : "", layer);
      return std::make_shared<FillerScreen>("service room");
    };
    RechargeScreens::shared().webPage = [](const std::string& url, const std::string& title) {
      return std::make_shared<FillerScreen>("web " + title + " " + url);
    };
    RechargeScreens::shared().phoneCardOperators = [](const std::string& roomId, const std::string& anchorId) {
      return std::make_shared<FillerScreen>("phone cards " + roomId + " " + anchorId);
    };
    showStack(root);
  }
  ~PaymentScreensEnvironment() {
    // A screen made with the shared price list may have asked it; its answer has to land while
    // this service still runs, or the shared list stays "asking" for every later test.
    waitFor([] { return !PaymentAmountManager::sharedInstance()->isRequest(); });
    BaseUIViewController::alertViewExist();
    RechargeScreens::shared() = {};
    platform::AlipayWalletKit::setShared(nullptr);
    platform::UPPayPlugin::setShared(nullptr);
  }

  // Pushes `count` plain screens, then `screen`, without animation, and lets it appear.
  void pushOver(size_t count, const std::shared_ptr<platform::ui::ViewController>& screen) {
    for (size_t i = 0; i < count; ++i)
      navigation->customPushViewController(std::make_shared<FillerScreen>("below"), false);
    push(screen);
  }
  // The wallet app counts as installed (or not).
  static void setWalletInstalled(bool installed) {
    platform::ui::Application::shared().setUrlOpener(
        {.canOpenURL = [installed](const std::string& url) { return installed && url.rfind("alipay://", 0) == 0; },
         .openURL = {}});
  }
};

}  // namespace rechargetest
