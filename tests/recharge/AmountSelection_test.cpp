#include <gtest/gtest.h>

#include "PaymentScreensEnvironment.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputNotifications.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/amount/AmountRules.h"
#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/mode/RechargeWays.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "recharge/web/RechargeViewController.h"
#include "roomkit/WalletReturn.h"
#include "screens/NoPasteTextField.h"
#include "support/NotificationLog.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

class AmountSelectionTest : public ::testing::Test {
 protected:
  std::shared_ptr<RechargeAmountSelectViewController> open(int32_t way,
                                                           const std::optional<std::string>& coins = std::nullopt,
                                                           const std::string& room = "") {
    prices.push_back(PaymentAmountManager::make());
    auto screen =
        RechargeAmountSelectViewController::make(room, room.empty() ? "" : "21,22", coins, way, {prices.back()});
    env.pushOver(2, screen);
    EXPECT_TRUE(env.waitFor([&] { return !screen->amountButtons().empty() || screen->textAlertView(); }));
    env.settle();
    return screen;
  }
  std::string coinsText(const RechargeAmountSelectViewController& s) { return s.canReceivedCoinsLabel->text(); }
  void typeAmount(RechargeAmountSelectViewController& s, const std::string& text) {
    s.inputTextField->setText(text);
    platform::NotificationCenter::defaultCenter().post(ui::kTextFieldTextDidChangeNotification, s.inputTextField.get());
  }
  void keyboard(bool show) {
    platform::NotificationCenter::defaultCenter().post(
        show ? ui::kKeyboardWillShowNotification : ui::kKeyboardWillHideNotification, ui::KeyboardChange{});
  }

  void TearDown() override {
    for (const auto& p : prices) p->close();
  }

  PaymentScreensEnvironment env;
  ui::Control sender;
  std::vector<std::shared_ptr<PaymentAmountManager>> prices;
};

// The arithmetic: coin counts round up to whole yuan, typed amounts round to whole yuan, and the
// limits let an amount equal to them pass.
TEST(AmountRules, PresetsTypedAmountsAndLimits) {
  EXPECT_EQ(amountrules::presetFromCoins(std::string("6001")), "11");
  EXPECT_EQ(amountrules::presetFromCoins(std::string("6000")), "10");
  EXPECT_EQ(amountrules::presetFromCoins(std::string("10")), "1");
  EXPECT_EQ(amountrules::presetFromCoins(std::nullopt), "0");
  EXPECT_EQ(amountrules::wholeYuan("12.6"), "13");
  EXPECT_EQ(amountrules::coinsLabel(std::string("13")), "充值KuvKuv币:7800个");
  struct Case {
    int way;
    std::string amount;
    bool refused;
  };
  for (const auto& c :
       {Case{kWayWebPayment, "30000", false}, Case{kWayWebPayment, "30001", true}, Case{kWayCardPlugin, "500", false},
        Case{kWayCardPlugin, "501", true}, Case{kWayWalletApp, "1000000", false}}) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(amountrules::limitRefusal(c.way, c.amount).has_value(), c.refused);
  }
}

// Opened with 6001 coins: preset 11, the field shows it, 6600 coins, no grid button chosen;
// without a count the first button is chosen and its coins shown.
TEST_F(AmountSelectionTest, ACoinCountPresetsTheAmountAndNoCountChoosesTheFirstButton) {
  const auto preset = open(kWayWalletApp, std::string("6001"));
  EXPECT_EQ(preset->rechargeAmount(), "11");
  EXPECT_TRUE(preset->isBalanceInsufficient());
  EXPECT_FALSE(preset->inputTextField->isHidden());
  EXPECT_TRUE(preset->inputPriceButton->isHidden());
  EXPECT_EQ(preset->inputTextField->text(), "11");
  EXPECT_EQ(coinsText(*preset), "充值KuvKuv币:6600个");
  EXPECT_FALSE(preset->lastButton());
  for (const auto& b : preset->amountButtons()) EXPECT_FALSE(b->isSelected());

  const auto plain = open(kWayWalletApp);
  const auto buttons = plain->amountButtons();
  ASSERT_EQ(buttons.size(), 4u);  // the price list's wallet amounts
  EXPECT_EQ(plain->lastButton(), buttons[0]);
  EXPECT_TRUE(buttons[0]->isSelected());
  EXPECT_EQ(plain->rechargeAmount(), "10");
  EXPECT_EQ(coinsText(*plain), "充值KuvKuv币:6000个");
  ASSERT_TRUE(plain->highlight());
  EXPECT_EQ(plain->highlight()->frame(), buttons[0]->frame());
  // The grid: 88 x 44 buttons, three to a row, 54 pt apart.
  const double gap = (plain->selectAmountHoldView->bounds().width() - 264) / 4;
  EXPECT_EQ(buttons[3]->frame(), (ui::Rect{gap, 64, 88, 44}));
  EXPECT_EQ(buttons[2]->frame(), (ui::Rect{gap + 2 * (gap + 88), 10, 88, 44}));
}

// Typing 12.6 gives 13 yuan and 7800 coins; with the keyboard down and the field empty the grid
// choice comes back (50 chosen before).
TEST_F(AmountSelectionTest, TypingAndHidingTheKeyboardKeepTheAmountInStep) {
  const auto screen = open(kWayWebPayment);
  const auto buttons = screen->amountButtons();
  ASSERT_GE(buttons.size(), 3u);
  buttons[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // 50
  EXPECT_EQ(screen->rechargeAmount(), "50");
  screen->clickToInputPrice(sender);
  keyboard(true);
  EXPECT_FALSE(buttons[2]->isSelected());
  EXPECT_TRUE(screen->highlight()->isHidden());
  typeAmount(*screen, "12.6");
  EXPECT_EQ(screen->rechargeAmount(), "13");
  EXPECT_EQ(coinsText(*screen), "充值KuvKuv币:7800个");
  typeAmount(*screen, "");
  keyboard(false);
  EXPECT_EQ(screen->lastButton(), buttons[2]);
  EXPECT_TRUE(buttons[2]->isSelected());
  EXPECT_FALSE(screen->highlight()->isHidden());
  EXPECT_EQ(screen->rechargeAmount(), "50");
  EXPECT_EQ(coinsText(*screen), "充值KuvKuv币:30000个");
  // With text the typed amount stays and the grid forgets its button.
  typeAmount(*screen, "20");
  keyboard(false);
  EXPECT_FALSE(screen->lastButton());
  EXPECT_EQ(screen->rechargeAmount(), "20");
}

// Next: no amount and an amount over the way's limit only say so; the wallet orders for the
// amount with the room's performers, the card plugin names the payer as anchor and no room, and
// the web payment opens the page on the signed address.
TEST_F(AmountSelectionTest, NextOrdersByWayWithinTheLimits) {
  const std::string oemid = NetConfiguration::sharedNetConfig().getOemid();
  {
    const auto card = open(kWayCardPlugin, std::nullopt, "8001");
    card->clickToInputPrice(sender);
    typeAmount(*card, "501");
    // Over the limit no order goes out (the screen's own profile and balance asks may still be
    // arriving: only the orders are counted).
    card->onClickNextStep(sender);
    env.settle();
    EXPECT_TRUE(env.seen("/pay/upluginpay.do").empty());
    EXPECT_TRUE(card->textAlertView());
    typeAmount(*card, "500");
    card->onClickNextStep(sender);
    ASSERT_TRUE(env.waitFor([&] { return env.card->orders.size() == 1; }));
    const auto order = env.seen("/pay/upluginpay.do").back();
    EXPECT_EQ(order.params.at("amount"), "500");
    EXPECT_EQ(order.params.at("broadid"), kTestUser);
    EXPECT_EQ(order.params.count("roomid"), 0u);
    EXPECT_EQ(order.params.at("sign"), RechargeOrderSign::signWithFields({oemid, "1", "500", "1", kTestUser}));
  }
  {
    const auto wallet = open(kWayWalletApp, std::nullopt, "8001");
    wallet->onClickNextStep(sender);
    ASSERT_TRUE(env.waitFor([&] { return env.wallet->orders.size() == 1; }));
    const auto order = env.seen("/pay/alipluginpay.do").back();
    EXPECT_EQ(order.params.at("roomid"), "8001");
    EXPECT_EQ(order.params.at("broadid"), "21,22");
    EXPECT_EQ(order.params.count("goodsid"), 0u);
  }
  {
    const auto web = open(kWayWebPayment, std::string("600"));
    const size_t depth = env.depth();
    web->onClickNextStep(sender);
    env.settle();
    ASSERT_EQ(env.depth(), depth + 1);
    const auto page = std::dynamic_pointer_cast<RechargeViewController>(env.top());
    ASSERT_TRUE(page);
    const std::string sign = RechargeOrderSign::signWithFields({oemid, "1", "", "1", kTestUser});
    EXPECT_EQ(page->urlStr(), env.service.baseUrl() + "/pay/alicstowebpay.do?amount=1&kuvkuv_id=" + kTestUser +
                                  "&sign=" + sign + "&goods_id=&type=1");
  }
}

// The wallet's result through the return address, for the order the screen handed to the wallet:
// "9000" posts the success, the common finish, shows the alert and asks the balance again; another
// status leads to the failure screen without a text.
TEST_F(AmountSelectionTest, TheWalletReturnAddressEndsThePayment) {
  for (const std::string status : {"9000", "4000"}) {
    SCOPED_TRACE(status);
    env.navigation->popToRootViewControllerAnimated(false);
    BaseUIViewController::alertViewExist();
    env.settle();
    const auto screen = open(kWayWalletApp);
    const size_t orders = env.wallet->orders.size();
    screen->onClickNextStep(sender);
    ASSERT_TRUE(env.waitFor([&] { return env.wallet->orders.size() == orders + 1; }));
    const size_t fortunes = env.seen("/user/fortune.do").size();
    testsupport::NotificationLog log(
        {kAliPayRechargeSuccessNotification, kAliPayRechargeFailNotification, kCommonRechargeFinishdeNotification});
    const size_t depth = env.depth();
    ASSERT_TRUE(handleWalletReturnURL(platform::AlipayWalletKit::returnURL(
        "kuvkuv-alipay", {{"resultStatus", status}, {"result", env.wallet->orders.back() + "&success=\"true\""}})));
    env.settle();
    if (status == "9000") {
      EXPECT_EQ(log.names(),
                (std::vector<std::string>{kAliPayRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
      std::shared_ptr<CommandAlertView> alert;
      for (const auto& v : env.window->subviews()) {
        if (auto a = std::dynamic_pointer_cast<CommandAlertView>(v)) alert = a;
      }
      ASSERT_TRUE(alert);
      EXPECT_TRUE(env.waitFor([&] { return env.seen("/user/fortune.do").size() > fortunes; }));
      EXPECT_EQ(env.depth(), depth);
    } else {
      EXPECT_EQ(log.names(),
                (std::vector<std::string>{kAliPayRechargeFailNotification, kCommonRechargeFinishdeNotification}));
      const auto failed = std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top());
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->msgStr(), std::nullopt);
    }
  }
}

// Another program opening the wallet's return address while a payment waits: returns that do not
// name the waiting order, or come again after it was answered, change nothing on the screen; the
// wallet's own return is taken once.
TEST_F(AmountSelectionTest, ForgedWalletReturnsChangeNothing) {
  const auto screen = open(kWayWalletApp);
  const auto forge = [](const std::string& status, const std::string& result) {
    platform::WalletResult fields{{"resultStatus", status}, {"memo", ""}};
    if (!result.empty()) fields["result"] = result;
    return handleWalletReturnURL(platform::AlipayWalletKit::returnURL("kuvkuv-alipay", fields));
  };
  testsupport::NotificationLog log(
      {kAliPayRechargeSuccessNotification, kAliPayRechargeFailNotification, kCommonRechargeFinishdeNotification});
  const size_t depth = env.depth();
  // Before any payment.
  EXPECT_TRUE(forge("9000", ""));
  screen->onClickNextStep(sender);
  ASSERT_TRUE(env.waitFor([&] { return env.wallet->orders.size() == 1; }));
  const std::string order = env.wallet->orders.back();
  for (const std::string status : {"9000", "4000"}) {
    EXPECT_TRUE(forge(status, ""));
    EXPECT_TRUE(forge(status, "out_trade_no=1&success=\"true\""));
    EXPECT_TRUE(forge(status, order.substr(0, order.size() / 2)));
    EXPECT_TRUE(forge(status, order + "0"));
  }
  env.settle();
  EXPECT_TRUE(log.names().empty());
  EXPECT_EQ(env.depth(), depth);
  EXPECT_FALSE(std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top()));

  EXPECT_TRUE(forge("9000", order + "&success=\"true\""));
  env.settle();
  EXPECT_EQ(log.names(),
            (std::vector<std::string>{kAliPayRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
  // The same return again, or a failure after it, is not the waiting payment's any more.
  EXPECT_TRUE(forge("9000", order + "&success=\"true\""));
  EXPECT_TRUE(forge("4000", order));
  env.settle();
  EXPECT_EQ(log.names().size(), 2u);
  EXPECT_FALSE(std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top()));
}

// A payment the wallet answered through the kit waits no longer: a return for its order after
// that is dropped.
TEST_F(AmountSelectionTest, AReturnAfterTheKitAnsweredIsDropped) {
  const auto screen = open(kWayWalletApp);
  screen->onClickNextStep(sender);
  ASSERT_TRUE(env.waitFor([&] { return env.wallet->orders.size() == 1; }));
  const std::string order = env.wallet->orders.back();
  ASSERT_TRUE(env.wallet->answer(platform::WalletResult{{"resultStatus", "6001"}}));
  env.settle();
  testsupport::NotificationLog log({kAliPayRechargeSuccessNotification, kAliPayRechargeFailNotification});
  EXPECT_TRUE(handleWalletReturnURL(platform::AlipayWalletKit::returnURL(
      "kuvkuv-alipay", {{"resultStatus", "9000"}, {"result", order + "&success=\"true\""}})));
  env.settle();
  EXPECT_TRUE(log.names().empty());
}

// A paid wallet order through the kit: the service credits 600 coins per yuan, the screen shows
// what the service says; the success alert's buttons pop one or two screens and then post only
// the common finish.
TEST_F(AmountSelectionTest, APaidOrderIsCreditedByTheServiceAndTheAlertPops) {
  for (const int64_t button : {0, 1}) {
    SCOPED_TRACE(button);
    env.navigation->popToRootViewControllerAnimated(false);
    BaseUIViewController::alertViewExist();
    env.settle();
    const auto screen = open(kWayWalletApp);
    const int64_t before = env.recharge->coinsOf(kTestUser);
    screen->onClickNextStep(sender);
    ASSERT_TRUE(env.waitFor([&] { return env.wallet->orders.size() == static_cast<size_t>(button + 1); }));
    // What the provider does before the wallet answers: tell the service the order was paid.
    const auto orders = env.payments->orders();
    peers::HttpServicePeer::Seen notice;
    notice.params["out_trade_no"] = orders.back().orderNo;
    env.payments->settle(notice);
    EXPECT_EQ(env.recharge->coinsOf(kTestUser), before + 6000);
    testsupport::NotificationLog log({kAliPayRechargeSuccessNotification, kCommonRechargeFinishdeNotification});
    ASSERT_TRUE(env.wallet->answer(platform::WalletResult{{"resultStatus", "9000"}}));
    env.settle();
    ASSERT_TRUE(env.waitFor([&] { return screen->userWealthLabel->text() == std::to_string(before + 6000) + "枚"; }));
    std::shared_ptr<CommandAlertView> alert;
    for (const auto& v : env.window->subviews()) {
      if (auto a = std::dynamic_pointer_cast<CommandAlertView>(v)) alert = a;
    }
    ASSERT_TRUE(alert);
    const size_t depth = env.depth();
    screen->commandAlert(*alert, button);
    env.settle();
    EXPECT_EQ(env.depth(), depth - static_cast<size_t>(button + 1));
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{kAliPayRechargeSuccessNotification, kCommonRechargeFinishdeNotification,
                                        kCommonRechargeFinishdeNotification}));
  }
}

}  // namespace
}  // namespace rechargetest
