/*
 * Drives the recharge mode chooser from its four payment ways to their outcomes, against the
 * loopback service and payment kits that answer when told. A test opens the chooser over two plain
 * screens and calls a way's handler, then compares the requests the service saw, the orders a kit
 * got, the depth of the screen stack and the notifications posted. For the wallet and the card
 * plugin the order goes to the service first and to the kit after that, so a test must wait for
 * the hand-over before it can answer as the payer.
 */
#include <gtest/gtest.h>

#include "PaymentScreensEnvironment.h"
#include "dataservice/RechargeOrderSign.h"
#include "platform/ui/Button.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/mode/RechargeWays.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "recharge/web/RechargeViewController.h"
#include "support/NotificationLog.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

enum class Way { kPhoneCard, kCardPlugin, kWallet, kWebPay };

// Labels for the failure traces. The switch has no default, so a compiler can warn when a new way
// is left out.
const char* nameOf(Way way) {
  switch (way) {
    case Way::kPhoneCard:
      return "phone card";
    case Way::kCardPlugin:
      return "card plugin";
    case Way::kWallet:
      return "wallet";
    case Way::kWebPay:
      return "web pay";
  }
  return "";
}

// Expected signature, with the oemid put before the given fields. Order counts, because the fields
// are joined before digesting. It uses the client's own signer, so the comparisons here prove
// which fields are signed and in what order, not the digest itself.
std::string sign(const std::vector<std::string>& fields) {
  std::vector<std::string> all{NetConfiguration::sharedNetConfig().getOemid()};
  all.insert(all.end(), fields.begin(), fields.end());
  return RechargeOrderSign::signWithFields(all);
}

// The names the log listens for in the kit result test. A post under another name goes unnoticed
// there, so an empty expectation means "none of these".
const std::vector<std::string> kOutcomes = {kAliPayRechargeInModePageSuccessNotification,
                                            kAliPayImMutableRechargeFailNotification,
                                            kAliPayRechargeSuccessNotification,
                                            kAliPayRechargeFailNotification,
                                            KRechargeSuccessNotification,
                                            kCommonRechargeFinishdeNotification};

class ModeChooserTest : public ::testing::Test {
 protected:
  // Installed is the starting point; the test for a missing wallet switches it off itself.
  void SetUp() override { PaymentScreensEnvironment::setWalletInstalled(true); }

  // The two plain screens underneath give the success alert's right button something to pop: it
  // removes the chooser and one of them.
  std::shared_ptr<RechargeModeViewController> open(RechargeModeViewController::Options options) {
    auto chooser = RechargeModeViewController::make(std::move(options));
    env.pushOver(2, chooser);
    return chooser;
  }
  // Calls the handler directly instead of touching a button, so a way can be tried even while its
  // row is hidden, as the phone card row is for fixed coins.
  void press(RechargeModeViewController& chooser, Way way) {
    switch (way) {
      case Way::kPhoneCard:
        chooser.clickRechargeWithPhoneCard(sender);
        break;
      case Way::kCardPlugin:
        chooser.clickRechargeWithUnionPay(sender);
        break;
      case Way::kWallet:
        chooser.clickRechargeWithAlipay(sender);
        break;
      case Way::kWebPay:
        chooser.clickRechargeWithWebpay(sender);
        break;
    }
  }
  // Places a fixed-amount order through `way` and waits for its answer.
  std::shared_ptr<RechargeModeViewController> ordered(Way way, RechargeGoods goods, const std::string& room) {
    // Coins are ordered as amount 1 without a goods id, red diamonds as goods g3 for 88. An empty
    // room also leaves out the performers.
    auto chooser =
        open({room, room.empty() ? "" : "21,22", goods,
              goods == RechargeGoods::kRedDiamond ? RechargeStyle::kRedDiamond : RechargeStyle::kFixedCoins,
              goods == RechargeGoods::kRedDiamond ? "g3" : "", goods == RechargeGoods::kRedDiamond ? "88" : "1"});
    // Whatever is not the wallet is counted at the card plugin, so this helper suits those two
    // ways. Web pay pushes a page and hands no order to a kit, so the wait would fail.
    const auto handedOver = [&] { return way == Way::kWallet ? env.wallet->orders.size() : env.card->orders.size(); };
    // Read before the press, because the fake kits keep the orders of earlier rounds in the same
    // test.
    const size_t before = handedOver();
    press(*chooser, way);
    // EXPECT and not ASSERT, since gtest's fatal checks cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(env.waitFor([&] { return handedOver() == before + 1; }));
    return chooser;
  }

  PaymentScreensEnvironment env;
  ui::Control sender;
};

// Every style, pay type and way: the exact order it places, the screen it pushes, or nothing.
TEST_F(ModeChooserTest, EachStylePayTypeAndWayOrdersPushesOrDoesNothing) {
  struct Case {
    RechargeStyle style;
    RechargeGoods goods;
    Way way;
    std::string expectPath;    // a request, or
    std::string expectScreen;  // a pushed screen's class name, or neither: nothing
  };
  const std::string amountSelection = "RechargeAmountSelectViewController";
  std::vector<Case> cases;
  // These styles have no fixed order to place: with coins each way leads to a further screen, with
  // red diamonds nothing happens.
  for (const auto style : {RechargeStyle::kFreeAmount, RechargeStyle::kShortfall, RechargeStyle::kTenGiftBag}) {
    cases.push_back({style, RechargeGoods::kCoins, Way::kPhoneCard, "", "Filler:phone cards 8001 21,22"});
    cases.push_back({style, RechargeGoods::kCoins, Way::kCardPlugin, "", amountSelection});
    cases.push_back({style, RechargeGoods::kCoins, Way::kWallet, "", amountSelection});
    cases.push_back({style, RechargeGoods::kCoins, Way::kWebPay, "", amountSelection});
    for (const auto way : {Way::kPhoneCard, Way::kCardPlugin, Way::kWallet, Way::kWebPay}) {
      cases.push_back({style, RechargeGoods::kRedDiamond, way, "", ""});
    }
  }
  // Style and goods are crossed on purpose, mismatched pairs included. Fixed coins with
  // red-diamond goods must still send type 2, which shows that the goods and not the style decide
  // the type.
  for (const auto style : {RechargeStyle::kFixedCoins, RechargeStyle::kRedDiamond}) {
    for (const auto goods : {RechargeGoods::kCoins, RechargeGoods::kRedDiamond}) {
      cases.push_back(
          {style, goods, Way::kPhoneCard, "", goods == RechargeGoods::kCoins ? "Filler:phone cards 8001 21,22" : ""});
      cases.push_back({style, goods, Way::kCardPlugin, "/pay/upluginpay.do", ""});
      cases.push_back({style, goods, Way::kWallet, "/pay/alipluginpay.do", ""});
      cases.push_back({style, goods, Way::kWebPay, "", "RechargeViewController"});
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + "/" + std::to_string(static_cast<int>(c.goods)) + "/" +
                 nameOf(c.way));
    // All cases share one environment, so the stack is taken back to its root before the next
    // chooser is pushed.
    env.navigation->popToRootViewControllerAnimated(false);
    env.settle();
    // Counts both order paths together, so a case that expects no order fails whichever path one
    // is sent to.
    const auto orders = [&] { return env.seen("/pay/alipluginpay.do").size() + env.seen("/pay/upluginpay.do").size(); };
    const size_t ordersSent = orders();
    // A baseline, since the service remembers the requests of earlier cases; the new order must
    // make it exactly one more.
    const size_t ordersBefore = c.expectPath.empty() ? 0 : env.seen(c.expectPath).size();
    const bool fixedGoods = c.goods == RechargeGoods::kRedDiamond;
    // The amount is 88 for the free styles too, so a case without an order cannot be put down to a
    // missing amount.
    auto chooser = open({"8001", "21,22", c.goods, c.style, fixedGoods ? "g3" : "", std::string("88")});
    const size_t depth = env.depth();
    press(*chooser, c.way);
    env.settle();
    if (!c.expectPath.empty()) {
      ASSERT_TRUE(env.waitFor([&] { return env.seen(c.expectPath).size() == ordersBefore + 1; }));
      const auto order = env.seen(c.expectPath).back();
      const std::string type = fixedGoods ? "2" : "1";
      // The card plugin's order differs from the wallet's in two ways: broadid is the user's own
      // id instead of the performers, and there is no roomid.
      const bool card = c.way == Way::kCardPlugin;
      // The whole map is compared, so an extra parameter fails as much as a missing one. The
      // goodsid is sent even when empty. The signature covers the oemid, type, amount, paytype and
      // user; goodsid, broadid and roomid are outside it.
      std::map<std::string, std::string> expected{{"type", type},
                                                  {"amount", "88"},
                                                  {"kuvkuv_id", kTestUser},
                                                  {"paytype", "1"},
                                                  {"sign", sign({type, "88", "1", kTestUser})},
                                                  {"goodsid", fixedGoods ? "g3" : ""},
                                                  {"broadid", card ? kTestUser : "21,22"}};
      if (!card) expected["roomid"] = "8001";
      EXPECT_EQ(order.params, expected);
      // Placing an order leaves the chooser on top; the kit takes over without a pushed screen.
      EXPECT_EQ(env.depth(), depth);
    } else if (!c.expectScreen.empty()) {
      ASSERT_EQ(env.depth(), depth + 1);
      EXPECT_EQ(env.top()->className(), c.expectScreen);
    } else {
      EXPECT_EQ(env.depth(), depth);
    }
    if (c.expectPath.empty()) {
      EXPECT_EQ(orders(), ordersSent);
    }
  }
}

// The web payment's address: goods id and type 2 for a red-diamond offer, and without a room no
// room and no performers.
TEST_F(ModeChooserTest, TheWebPaymentAddressCarriesTheGoodsAndTheRoomOnlyWithOne) {
  for (const std::string room : {"", "8001"}) {
    SCOPED_TRACE(room.empty() ? "no room" : "a room");
    auto chooser =
        open({room, room.empty() ? "" : "21,22", RechargeGoods::kRedDiamond, RechargeStyle::kRedDiamond, "g3", "88"});
    chooser->clickRechargeWithWebpay(sender);
    env.settle();
    const auto page = std::dynamic_pointer_cast<RechargeViewController>(env.top());
    ASSERT_TRUE(page);
    const std::string url = page->urlStr();
    const std::string roomPart = room.empty() ? "" : "&roomid=8001&broadid=21,22";
    // Compared as one string, so the order of the parameters is fixed as well. The signature
    // differs from a kit order's: the goods id stands after the type, before the amount, and no
    // paytype is signed.
    EXPECT_EQ(url, env.service.baseUrl() + "/pay/alicstowebpay.do?amount=88&kuvkuv_id=" + kTestUser +
                       "&sign=" + sign({"2", "g3", "88", kTestUser}) + roomPart + "&goods_id=g3&type=2");
    EXPECT_EQ(page->rechargeType(), 1);  // a fixed amount
  }
}

// Without a wallet app the wallet option logs both labels and acts as the web payment.
TEST_F(ModeChooserTest, WithoutTheWalletAppTheWalletWayIsTheWebPayment) {
  PaymentScreensEnvironment::setWalletInstalled(false);
  auto chooser = open({"", "", RechargeGoods::kCoins, RechargeStyle::kFixedCoins, "", "1"});
  // Cleared after opening, so that only what the press records is examined.
  platform::Analytics::shared().clear();
  chooser->clickRechargeWithAlipay(sender);
  env.settle();
  std::vector<std::string> labels;
  for (const auto& r : platform::Analytics::shared().records()) {
    if (r.name == "EnchargeType") labels.push_back(r.attributes.at("label"));
  }
  // The order matters: the wallet's label is logged first, then the web payment's, as the press
  // falls through to it.
  EXPECT_EQ(labels, (std::vector<std::string>{"支付宝快捷支付", "支付宝网页支付"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<RechargeViewController>(env.top()));
  EXPECT_TRUE(env.wallet->orders.empty());
}

// Each scripted kit result gives the notifications its way says: a paid wallet its success and
// the common finish (and for coins the alert), an unpaid one only its failure with the chooser
// as object and then the failure screen; the card plugin success or failure with the finish,
// and an unknown text nothing.
TEST_F(ModeChooserTest, KitResultsPostTheirNotificationSequences) {
  struct Case {
    Way way;
    RechargeGoods goods;
    std::optional<std::string> answer;  // wallet resultStatus / card text; none: no dictionary
    std::vector<std::string> posted;
    bool alert;
    bool failureScreen;
  };
  // The last row matters as much as the others: a card text that is none of the three known ones
  // must post nothing, not count as a failure.
  const Case cases[] = {
      {Way::kWallet,
       RechargeGoods::kCoins,
       "9000",
       {kAliPayRechargeInModePageSuccessNotification, kCommonRechargeFinishdeNotification},
       true,
       false},
      {Way::kWallet,
       RechargeGoods::kRedDiamond,
       "9000",
       {kAliPayRechargeInModePageSuccessNotification, kCommonRechargeFinishdeNotification},
       false,
       false},
      {Way::kWallet, RechargeGoods::kCoins, "6001", {kAliPayImMutableRechargeFailNotification}, false, true},
      {Way::kWallet, RechargeGoods::kCoins, std::nullopt, {kAliPayImMutableRechargeFailNotification}, false, true},
      {Way::kCardPlugin,
       RechargeGoods::kCoins,
       "success",
       {kAliPayRechargeSuccessNotification, kCommonRechargeFinishdeNotification},
       false,
       false},
      {Way::kCardPlugin,
       RechargeGoods::kCoins,
       "fail",
       {kAliPayRechargeFailNotification, kCommonRechargeFinishdeNotification},
       false,
       false},
      {Way::kCardPlugin,
       RechargeGoods::kCoins,
       "cancel",
       {kAliPayRechargeFailNotification, kCommonRechargeFinishdeNotification},
       false,
       false},
      {Way::kCardPlugin, RechargeGoods::kCoins, "later", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.way)) + " " + c.answer.value_or("(none)"));
    env.navigation->popToRootViewControllerAnimated(false);
    BaseUIViewController::alertViewExist();
    env.settle();
    auto chooser = ordered(c.way, c.goods, "");
    const size_t depth = env.depth();
    // Starts once the order is with the kit, so the log holds only what the answer causes.
    testsupport::NotificationLog log(kOutcomes);
    const void* failSender = nullptr;
    auto token = platform::NotificationCenter::defaultCenter().observe(
        kAliPayImMutableRechargeFailNotification, nullptr,
        [&](const platform::Notification& n) { failSender = n.sender; });
    if (c.way == Way::kWallet) {
      // Without an answer the kit reports no result at all, which has to end like the unpaid
      // status 6001.
      ASSERT_TRUE(env.wallet->answer(c.answer ? std::optional(platform::WalletResult{{"resultStatus", *c.answer}})
                                              : std::nullopt));
      EXPECT_EQ(env.wallet->schemes.back(), "kuvkuv-alipay");
    } else {
      // The status bar stays hidden from the hand-over to the plugin until its answer, hence the
      // check on both sides of it.
      EXPECT_TRUE(chooser->statusBarHiddenForPlugin());
      ASSERT_TRUE(env.card->answer(*c.answer));
      EXPECT_FALSE(chooser->statusBarHiddenForPlugin());
      EXPECT_EQ(env.card->modes.back(), "00");
    }
    env.settle();
    EXPECT_EQ(log.names(), c.posted);
    // The emptiness check comes first because the unknown card text has no first entry to read.
    if (!c.posted.empty() && c.posted[0] == kAliPayImMutableRechargeFailNotification) {
      EXPECT_EQ(failSender, chooser.get());
    }
    std::shared_ptr<ResultAlert> alert;
    // The alert is a subview of the window, not a screen on the stack, so it has to be looked for
    // here and does not change the depth.
    for (const auto& v : env.window->subviews()) {
      if (auto a = std::dynamic_pointer_cast<ResultAlert>(v)) alert = a;
    }
    EXPECT_EQ(alert != nullptr, c.alert);
    if (alert) {
      EXPECT_EQ(alert->kuvCoins(), "600");
    }
    if (c.failureScreen) {
      ASSERT_EQ(env.depth(), depth + 1);
      const auto failed = std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top());
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->msgStr(), std::optional<std::string>("支付宝充值失败"));
    } else {
      EXPECT_EQ(env.depth(), depth);
    }
    // Popping to the root does not take down a view on the window. Left there, the coin alert
    // would be found again by the red-diamond case that follows, which expects none.
    if (alert) alert->removeFromSuperview();
  }
}

// The success alert: "KRechargeSuccessNotification" first; the left button turns the chooser
// into a free-amount chooser whose ways open their screens, the right one pops two screens.
TEST_F(ModeChooserTest, TheSuccessAlertContinuesAsAFreeChooserOrPopsTwo) {
  for (const int64_t button : {0, 1}) {
    SCOPED_TRACE(button);
    env.navigation->popToRootViewControllerAnimated(false);
    env.settle();
    auto chooser = ordered(Way::kWallet, RechargeGoods::kCoins, "8001");
    ASSERT_TRUE(chooser->cardRechargeView->isHidden());
    // Taken while the phone card row is hidden, to compare with the position after the row
    // returns.
    const double liftedY = chooser->unionPayView->frame().origin.y;
    ASSERT_TRUE(env.wallet->answer(platform::WalletResult{{"resultStatus", "9000"}}));
    env.settle();
    std::shared_ptr<ResultAlert> alert;
    for (const auto& v : env.window->subviews()) {
      if (auto a = std::dynamic_pointer_cast<ResultAlert>(v)) alert = a;
    }
    ASSERT_TRUE(alert);
    // Opened after the alert is up, so the one post it records comes from the button and not from
    // the wallet's answer.
    testsupport::NotificationLog log({KRechargeSuccessNotification});
    const size_t depth = env.depth();
    (button == 0 ? alert->leftBtn : alert->rightBtn)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    env.settle();
    EXPECT_EQ(log.names(), std::vector<std::string>{KRechargeSuccessNotification});
    if (button == 1) {
      EXPECT_EQ(env.depth(), depth - 2);
      continue;
    }
    EXPECT_EQ(chooser->options().style, RechargeStyle::kFreeAmount);
    EXPECT_FALSE(chooser->cardRechargeView->isHidden());
    // The returning phone card row pushes the card plugin row down by 88 points.
    EXPECT_DOUBLE_EQ(chooser->unionPayView->frame().origin.y - liftedY, 88);
    // The same handler placed an order under the fixed style; now it must open the amount screen,
    // already set to the card plugin.
    chooser->clickRechargeWithUnionPay(sender);
    env.settle();
    const auto next = std::dynamic_pointer_cast<RechargeAmountSelectViewController>(env.top());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->rechargeType(), kWayCardPlugin);
  }
}

// An order the service refuses shows its text and leaves the chooser as it was, drag-back on.
TEST_F(ModeChooserTest, ARefusedOrderShowsTheServiceText) {
  env.payments->refuseOrders(1);
  auto chooser = open({"", "", RechargeGoods::kCoins, RechargeStyle::kFixedCoins, "", "1"});
  chooser->clickRechargeWithUnionPay(sender);
  // Checked before any waiting: drag-back goes off with the press itself, while the order is still
  // under way.
  EXPECT_FALSE(env.navigation->canDragBack());
  // Seeing the request is not enough, since the reply may still be on its way to the client; the
  // HUD going away marks that it was handled.
  ASSERT_TRUE(env.waitFor([&] { return !env.seen("/pay/upluginpay.do").empty() && !chooser->HUD(); }));
  env.settle();
  EXPECT_TRUE(env.navigation->canDragBack());
  EXPECT_TRUE(env.card->orders.empty());
  ASSERT_TRUE(chooser->textAlertView());
}

}  // namespace
}  // namespace rechargetest
