/*
 * Drives the in-app purchase coin list from opening to the end of a purchase, with a scripted
 * confirmer giving the store's decision. One test follows the order request and a cancelled
 * purchase, the other an approved purchase and the notifications behind the success alert. The
 * screen must be loaded before an item is picked, and the main loop has to run for answers to
 * arrive, hence the waits between steps.
 */
#include <gtest/gtest.h>

#include "RechargeFixture.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeIAPViewController.h"

namespace rechargetest {
namespace {

class CoinListTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The profile names the same user, so the screen's user-info answer keeps the id.
    peers::HttpServicePeer::Reply profile;
    profile.body = peers::HttpServicePeer::envelope("0", "", R"({"kuvkuv_id":"10086","kuvkuv_name":"buyer"})");
    service.setReply("/user/getuserinfo.do", profile);
  }
  // The pair holds the room id, then the broadcaster ids; without it the screen is made with no
  // room. Returning only after three rows are in lets the tests index the items directly.
  std::shared_ptr<RechargeIAPViewController> open(std::optional<std::pair<std::string, std::string>> room) {
    auto screen = room ? RechargeIAPViewController::make(room->first, room->second, {manager, prices})
                       : RechargeIAPViewController::make({manager, prices});
    screen->view();  // loads the layout and asks for the data
    EXPECT_TRUE(runMainUntil([&] { return screen->viewModel().rowCount() == 3; }));
    return screen;
  }
  // Each match overwrites the one before, so the latest order wins; with no order sent the result
  // is empty.
  std::optional<peers::HttpServicePeer::Seen> lastOrder() const {
    std::optional<peers::HttpServicePeer::Seen> found;
    for (const auto& r : service.requests()) {
      if (r.path == "/pay/iosiappay.do") found = r;
    }
    return found;
  }
};

// The order carries the signature, and the room's ids only when opened from a room.
TEST_F(CoinListTest, TheOrderIsSignedAndCarriesTheRoomOnlyFromARoom) {
  for (const bool fromRoom : {true, false}) {
    SCOPED_TRACE(fromRoom ? "from a room" : "elsewhere");
    const auto screen =
        open(fromRoom ? std::optional(std::make_pair(std::string("8001"), std::string("11,12"))) : std::nullopt);
    ASSERT_TRUE(screen->viewModel().rechargeItem);
    const auto item = screen->viewModel().rechargeItem->rechargeIAPItems[1];
    EXPECT_EQ(RechargeIAPViewModel::coinsText(item), "21000KuvKuv币");
    EXPECT_EQ(RechargeIAPViewModel::priceText(item), "￥ 30");
    // Both passes share one fixture, so the counters are read before the tap and the wait looks
    // for a rise of one. Fixed totals would fail on the second pass.
    const int before = world->ordersPlaced();
    const int asked = confirmer->asked();
    screen->clickRechargeBtnWithItem(item);
    ASSERT_TRUE(runMainUntil([&] { return confirmer->asked() == asked + 1 && world->ordersPlaced() == before + 1; }));
    const auto order = lastOrder();
    ASSERT_TRUE(order);
    // The signature is computed again here from the same fields in the same order. The room ids
    // are not among them, so both passes expect the same signature for the same item.
    EXPECT_EQ(order->params.at("sign"),
              RechargeOrderSign::signWithFields(
                  {NetConfiguration::sharedNetConfig().getOemid(), "1", "41", item.iapId, kTestUser}));
    EXPECT_EQ(order->params.count("roomid"), fromRoom ? 1u : 0u);
    if (fromRoom) {
      EXPECT_EQ(order->params.at("roomid"), "8001");
      EXPECT_EQ(order->params.at("broadid"), "11,12");
    }
    // Read while the store's question is still unanswered, which is when the lock has to hold.
    EXPECT_TRUE(screen->viewModel().locked);
    // The user cancels in the store: the screen unlocks at once.
    ASSERT_TRUE(confirmer->answerPending(platform::PaymentDecision::kCancel));
    ASSERT_TRUE(runMainUntil([&] { return !manager->isPurchasing(); }));
    // Lets work still queued on the loop finish before the lock is read again.
    loop.runUntilIdle();
    EXPECT_FALSE(screen->viewModel().locked);
  }
}

TEST_F(CoinListTest, APaidPurchaseStaysLockedUntilTheCheckIsAnnouncedAndTheBalanceRises) {
  const auto screen = open(std::nullopt);
  // The user's header comes with its own answer, apart from the coin list's.
  EXPECT_TRUE(runMainUntil([&] { return screen->viewModel().userIdText == kTestUser; }));
  // The approval is queued before the tap, so the purchase runs through without stopping for an
  // answer, unlike the cancelled one above.
  confirmer->push(platform::PaymentDecision::kApprove);
  screen->clickRechargeBtnWithItem(screen->viewModel().rechargeItem->rechargeIAPItems[0]);
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(posted[0], std::optional<bool>(true));
  EXPECT_FALSE(screen->viewModel().locked);
  EXPECT_EQ(world->coinsOf(kTestUser), 4200);
  std::vector<std::string> seen;
  // Observing starts only after the purchase has ended, so seen holds just what the alert's button
  // posts. Both observers append to the same list, which makes the order between the two names
  // checkable.
  auto token = platform::NotificationCenter::defaultCenter().observe(
      kCommonRechargeFinishdeNotification, nullptr, [&](const platform::Notification& n) { seen.push_back(n.name); });
  auto other = platform::NotificationCenter::defaultCenter().observe(
      KIAPRechargeSuccessNotification, nullptr, [&](const platform::Notification& n) { seen.push_back(n.name); });
  // "继续充值" on the success alert.
  auto alert = CommandAlertView::create(std::string("t"), std::string("m"), {}, 0);
  ASSERT_TRUE(alert);
  // Calls the alert handler directly with button index 0, using an alert built here, so the test
  // need not find the one on screen.
  screen->commandAlert(*alert, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{KIAPRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
}

}  // namespace
}  // namespace rechargetest
