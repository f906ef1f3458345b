#include <gtest/gtest.h>

#include <deque>

#include "PaymentScreensEnvironment.h"
#include "peers/world/PhoneCardWorld.h"
#include "platform/ui/Label.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/phonecard/PhoneCardRules.h"
#include "recharge/phonecard/RechargeAmountSelectPhoneCardViewController.h"
#include "recharge/phonecard/RechargePhoneChanelTypeViewController.h"
#include "recharge/phonecard/RechargePhoneVerifyViewController.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "screens/NoPasteTextField.h"
#include "support/NotificationLog.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;
using phonecard::CardField;

constexpr int kMobile = 1;
constexpr int kUnicom = 2;
constexpr int kTelecom = 3;

// Cards of the right lengths for each operator (the loopback operators check them too).
constexpr char kMobileSerial[] = "1234 5678 9012 3456 7";     // 17 digits
constexpr char kUnicomSerial[] = "1234 5678 9012 345";        // 15
constexpr char kTelecomSerial[] = "1234 5678 9012 3456 789";  // 19
constexpr char kPassword18[] = "111122223333444455";
constexpr char kPassword19[] = "1111222233334444555";

std::string bubbleText(const BaseUIViewController& screen) {
  const auto bubble = screen.textAlertView();
  if (!bubble) return "";
  for (const auto& v : bubble->subviews()) {
    if (const auto label = std::dynamic_pointer_cast<ui::Label>(v)) return label->text();
  }
  return "";
}

class PhoneCardTest : public ::testing::Test {
 protected:
  void SetUp() override { cards = peers::PhoneCardWorld::of(env.service); }
  void TearDown() override {
    for (const auto& p : prices) p->close();
  }

  std::shared_ptr<RechargeAmountSelectPhoneCardViewController> openValues(int style) {
    prices.push_back(PaymentAmountManager::make());
    auto screen = RechargeAmountSelectPhoneCardViewController::make(style, "300", "21,22", {prices.back()});
    env.pushOver(2, screen);
    EXPECT_TRUE(env.waitFor([&] { return screen->priceListAnswered() && !screen->HUD(); }));
    env.settle();
    return screen;
  }

  // The entry screen over the opener, the mode chooser, the operators and the card values.
  std::shared_ptr<RechargePhoneVerifyViewController> openEntry(int style, const std::string& amount = "50",
                                                               const std::string& room = "") {
    RechargePhoneVerifyViewController::Order order;
    order.amountKuvkuvBi = "充值KuvKuv币:30000个";
    order.rechargeAmount = amount;
    order.paytype = phonecard::payTypeOf(style);
    order.phoneCardStyle = style;
    order.rechargeRoomID = room;
    order.rechargeAnchorID = room.empty() ? "" : "21,22";
    auto screen = RechargePhoneVerifyViewController::make(order);
    env.pushOver(4, screen);
    return screen;
  }

  // Types the card and presses Next; waits for the answer when one is due.
  void send(RechargePhoneVerifyViewController& entry, const std::string& serial, const std::string& password) {
    const size_t before = env.seen("/pay/mobcardpay.do").size();
    entry.accountTextFied->setText(serial);
    entry.passwordTextField->setText(password);
    entry.clickNextStep(sender);
    if (entry.HUD()) {
      ASSERT_TRUE(env.waitFor([&] { return !entry.HUD(); }));
      ASSERT_EQ(env.seen("/pay/mobcardpay.do").size(), before + 1);
    }
    env.settle();
  }

  std::shared_ptr<ResultAlert> shownAlert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto a = std::dynamic_pointer_cast<ResultAlert>(v)) return a;
    }
    return nullptr;
  }

  PaymentScreensEnvironment env;
  std::shared_ptr<peers::PhoneCardWorld> cards;
  ui::Control sender;
  std::vector<std::shared_ptr<PaymentAmountManager>> prices;
};

// Each operator's serial and password lengths; spaces do not count and an empty text is not wrong.
TEST(PhoneCardRules, CardLengthsPerOperator) {
  struct Case {
    int style;
    CardField field;
    std::string text;
    bool wrong;
  };
  const std::string digits = "123456789012345678901234";
  const auto n = [&](size_t count) { return digits.substr(0, count); };
  const Case cases[] = {
      {kMobile, CardField::kSerial, n(10), false},
      {kMobile, CardField::kSerial, n(16), false},
      {kMobile, CardField::kSerial, n(17), false},
      {kMobile, CardField::kSerial, n(11), true},
      {kMobile, CardField::kSerial, kMobileSerial, false},
      {kMobile, CardField::kPassword, n(8), false},
      {kMobile, CardField::kPassword, n(18), false},
      {kMobile, CardField::kPassword, n(21), false},
      {kMobile, CardField::kPassword, n(19), true},
      {kUnicom, CardField::kSerial, n(15), false},
      {kUnicom, CardField::kSerial, n(16), true},
      {kUnicom, CardField::kPassword, n(19), false},
      {kUnicom, CardField::kPassword, n(18), true},
      {kTelecom, CardField::kSerial, n(19), false},
      {kTelecom, CardField::kPassword, n(18), false},
      {kTelecom, CardField::kPassword, "1111 2222 3333 4444 55", false},
      {kTelecom, CardField::kPassword, n(19), true},
      {kUnicom, CardField::kSerial, "", false},
      {kUnicom, CardField::kSerial, "   ", false},
      {0, CardField::kSerial, n(15), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.text);
    EXPECT_EQ(phonecard::isWrongLength(c.style, c.field, c.text), c.wrong);
  }
  EXPECT_EQ(phonecard::payTypeOf(kMobile), "8");
  EXPECT_EQ(phonecard::payTypeOf(kUnicom), "20");
  EXPECT_EQ(phonecard::payTypeOf(kTelecom), "36");
  EXPECT_EQ(phonecard::payTypeOf(4), "");
  EXPECT_EQ(phonecard::operatorLabel(kTelecom), "中国电信充值卡");
}

// China Unicom with 20, 30 and 50: one row of three, 20 chosen with its 12000 coins; another value
// moves the choice, the chosen one again changes nothing; Next hands on the value, the coin line
// and the pay type "20".
TEST_F(PhoneCardTest, TheUnicomValuesMakeOneRowAndNextHandsThemOn) {
  const auto values = openValues(kUnicom);
  const auto buttons = values->amountButtons();
  ASSERT_EQ(buttons.size(), 3u);
  for (const auto& b : buttons) EXPECT_DOUBLE_EQ(b->frame().origin.y, buttons[0]->frame().origin.y);
  EXPECT_EQ(buttons[0]->title(ui::ControlStateNormal).value_or(""), "20元");
  EXPECT_EQ(values->lastButton(), buttons[0]);
  EXPECT_TRUE(buttons[0]->isSelected());
  EXPECT_EQ(values->canReceivedCoinsLabel->text(), "充值KuvKuv币:12000个");
  EXPECT_EQ(values->highlight()->frame(), buttons[0]->frame());
  // The foot lies under the row and the scroll area reaches the content's end.
  EXPECT_DOUBLE_EQ(values->pageFootView->frame().origin.y, buttons[0]->frame().origin.y + 44);
  EXPECT_DOUBLE_EQ(values->contentScrollView->contentSize().height, values->contentHoldView->frame().height());

  buttons[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(buttons[0]->isSelected());
  EXPECT_EQ(values->rechargeAmount(), "50");
  EXPECT_EQ(values->canReceivedCoinsLabel->text(), "充值KuvKuv币:30000个");
  buttons[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(buttons[2]->isSelected());
  EXPECT_EQ(values->highlight()->frame(), buttons[2]->frame());

  buttons[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  values->clickNextStep(sender);
  env.settle();
  const auto entry = std::dynamic_pointer_cast<RechargePhoneVerifyViewController>(env.top());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->order().paytype, "20");
  EXPECT_EQ(entry->order().rechargeAmount, "20");
  EXPECT_EQ(entry->order().rechargeRoomID, "300");
  EXPECT_EQ(entry->order().rechargeAnchorID, "21,22");
  EXPECT_EQ(entry->presenAmountKuvkuvBiView->text(), "充值KuvKuv币:12000个");
  EXPECT_EQ(entry->phoneStyleLabel->text(), "中国联通充值卡");
  EXPECT_EQ(entry->amountQuantityLabel->text(), "20元");

  // Back on the values: the choice is kept and the balance asked again.
  const size_t balances = env.seen("/user/fortune.do").size();
  env.navigation->popViewControllerAnimated(false);
  env.settle();
  EXPECT_EQ(values->rechargeAmount(), "20");
  EXPECT_TRUE(env.waitFor([&] { return env.seen("/user/fortune.do").size() > balances; }));
}

// No price list: the list's error in the bubble, no grid, and Next still opens the entry screen
// without an amount.
TEST_F(PhoneCardTest, WithoutAPriceListNextOpensTheEntryWithoutAnAmount) {
  env.recharge->failPriceLists(1);
  const auto values = openValues(kMobile);
  EXPECT_TRUE(values->amountButtons().empty());
  EXPECT_EQ(bubbleText(*values), "价格列表暂不可用");
  values->clickNextStep(sender);
  env.settle();
  const auto entry = std::dynamic_pointer_cast<RechargePhoneVerifyViewController>(env.top());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->order().rechargeAmount, "");
  EXPECT_EQ(entry->order().paytype, "8");
}

// The serial field shows typed digits in groups of four.
TEST_F(PhoneCardTest, TheSerialIsShownInGroupsOfFour) {
  const auto entry = openEntry(kMobile);
  entry->accountTextFied->setText("12345678901234567");
  entry->accountTextFied->formatInput();
  env.settle();
  EXPECT_EQ(entry->accountTextFied->text(), kMobileSerial);
}

// A China Mobile card of 17 digits with an 18-character password goes out as a form POST: the
// number without spaces, the password as typed (a space kept), the sign over both; nothing of
// the card in the address. The service credits it and the success alert shows the coins.
TEST_F(PhoneCardTest, AMobileCardIsPostedWithoutSpacesAndCredited) {
  const auto entry = openEntry(kMobile, "50", "300");
  testsupport::NotificationLog log({kCellPhoneRechargeSuccessNotification, kCommonRechargeFinishdeNotification});
  const int64_t before = env.recharge->coinsOf(kTestUser);
  send(*entry, kMobileSerial, "11112222 3333444455");
  const auto seen = env.seen("/pay/mobcardpay.do");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].query, "");
  EXPECT_EQ(seen[0].params.at("cardno"), "12345678901234567");
  EXPECT_EQ(seen[0].params.at("cardpass"), "11112222 3333444455");
  EXPECT_EQ(seen[0].params.at("paytype"), "8");
  EXPECT_EQ(seen[0].params.at("amount"), "50");
  EXPECT_EQ(seen[0].params.at("roomid"), "300");
  EXPECT_EQ(seen[0].params.at("broadid"), "21,22");
  ASSERT_EQ(cards->orders().size(), 1u);
  EXPECT_EQ(cards->orders()[0].state, "0");  // the sign matched
  EXPECT_EQ(env.recharge->coinsOf(kTestUser), before + 30000);
  EXPECT_EQ(log.names(),
            (std::vector<std::string>{kCellPhoneRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
  const auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->kuvCoins(), "30000");
  EXPECT_EQ(alert->userID(), kTestUser);
  // Left: back to the mode chooser (three screens popped).
  const size_t depth = env.depth();
  alert->leftBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  env.settle();
  EXPECT_EQ(env.depth(), depth - 3);
}

// The checks before sending: empty fields, then each operator's lengths (an 18-character password
// with a valid serial is wrong only for China Unicom).
TEST_F(PhoneCardTest, EmptyFieldsAndWrongLengthsAreRefusedBeforeSending) {
  struct Case {
    int style;
    std::string serial;
    std::string password;
    std::string bubble;  // empty: sent
  };
  const Case cases[] = {
      {kMobile, "", kPassword18, "请输入充值卡序列号"},
      {kMobile, kMobileSerial, "", "请输入充值卡密码"},
      {kMobile, "1234 5678 901", kPassword18, "序列号或卡密输入错误"},
      {kUnicom, kUnicomSerial, kPassword18, "序列号或卡密输入错误"},
      {kUnicom, kUnicomSerial, kPassword19, ""},
      {kTelecom, kTelecomSerial, kPassword18, ""},
      {kMobile, "1234 5678 9012 3456", kPassword18, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.serial + " / " + c.password);
    env.navigation->popToRootViewControllerAnimated(false);
    env.settle();
    const auto entry = openEntry(c.style);
    const size_t before = env.seen("/pay/mobcardpay.do").size();
    send(*entry, c.serial, c.password);
    EXPECT_EQ(env.seen("/pay/mobcardpay.do").size(), before + (c.bubble.empty() ? 1 : 0));
    if (!c.bubble.empty()) {
      EXPECT_EQ(bubbleText(*entry), c.bubble);
    }
    if (const auto alert = shownAlert()) alert->removeFromSuperview();
  }
}

// What each refused state leads to: the reply's text (and only the finish notification), the
// submitted alert, the failure screen of a phone card, or nothing; the typed card stays.
TEST_F(PhoneCardTest, EachRefusedStateLeadsToItsOutcome) {
  enum class Shows { kBubble, kSubmitted, kFailureScreen, kNothing };
  struct Case {
    int state;
    Shows shows;
  };
  const Case cases[] = {{200, Shows::kBubble},        {299, Shows::kBubble},        {305, Shows::kSubmitted},
                        {300, Shows::kFailureScreen}, {304, Shows::kFailureScreen}, {399, Shows::kFailureScreen},
                        {400, Shows::kBubble},        {500, Shows::kBubble},        {501, Shows::kNothing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    env.navigation->popToRootViewControllerAnimated(false);
    env.settle();
    const auto entry = openEntry(kUnicom, "30", "300");
    cards->scriptStates({c.state});
    testsupport::NotificationLog log({kCellPhoneRechargeSuccessNotification, kCommonRechargeFinishdeNotification});
    const size_t depth = env.depth();
    send(*entry, kUnicomSerial, kPassword19);
    EXPECT_EQ(entry->accountTextFied->text(), kUnicomSerial);
    const auto alert = shownAlert();
    EXPECT_EQ(alert != nullptr, c.shows == Shows::kSubmitted);
    // The service's text for 201 … 499; the data service's own outside them.
    const std::string refusal = c.state <= 200 || c.state >= 500 ? "服务器连接失败,请稍候重试" : "充值卡充值失败";
    EXPECT_EQ(bubbleText(*entry), c.shows == Shows::kBubble ? refusal : "");
    EXPECT_EQ(log.names(), c.shows == Shows::kBubble ? std::vector<std::string>{kCommonRechargeFinishdeNotification}
                                                     : std::vector<std::string>{});
    if (c.shows == Shows::kFailureScreen) {
      ASSERT_EQ(env.depth(), depth + 1);
      ASSERT_TRUE(std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top()));
      // A phone card's failure screen closes five screens: its pay type is the phone card's.
      EXPECT_EQ(RechargeFailurePops::closeCount(RechargePayType::kPhoneCard), 5);
    } else {
      EXPECT_EQ(env.depth(), depth);
    }
    if (alert) {
      // Right: past the mode chooser (four screens popped).
      alert->rightBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      env.settle();
      EXPECT_EQ(env.depth(), depth - 4);
      EXPECT_EQ(log.names(), std::vector<std::string>{kCommonRechargeFinishdeNotification});
    }
  }
}

// An order without an answer may have charged the card: the user is told to check the balance
// before sending it again, and the screen is usable again.
TEST_F(PhoneCardTest, AnOrderWithoutAnAnswerAsksToCheckTheBalanceFirst) {
  const auto entry = openEntry(kTelecom);
  peers::HttpServicePeer::Reply broken;
  broken.status = 502;
  broken.contentType = "text/html";
  broken.body = "<html>bad gateway</html>";
  env.service.setHandler("/pay/mobcardpay.do", [broken](const peers::HttpServicePeer::Seen&) { return broken; });
  send(*entry, kTelecomSerial, kPassword18);
  EXPECT_EQ(bubbleText(*entry), phonecard::kUnknownOutcomeText);
  EXPECT_FALSE(shownAlert());
  EXPECT_FALSE(entry->HUD());
}

// A field's editing raises the form once by 100 pt on a tall screen; a tap outside brings it
// back and arms the next raise.
TEST_F(PhoneCardTest, TheFormRisesForTheKeyboardAndComesBack) {
  const auto entry = openEntry(kMobile);
  const ui::Rect rest = entry->backgroundHoldView->frame();
  EXPECT_EQ(entry->defaultFrame(), rest);
  entry->accountTextFied->becomeFirstResponder();
  env.settle();
  EXPECT_DOUBLE_EQ(entry->backgroundHoldView->frame().origin.y, rest.origin.y - 100);
  EXPECT_FALSE(entry->needRaiseView());
  EXPECT_DOUBLE_EQ(entry->accountTextFied->borderWidth(), 2);
  entry->passwordTextField->becomeFirstResponder();
  env.settle();
  EXPECT_DOUBLE_EQ(entry->backgroundHoldView->frame().origin.y, rest.origin.y - 100);
  EXPECT_DOUBLE_EQ(entry->accountTextFied->borderWidth(), 0);
  entry->hiddenKeyBoard();
  env.settle();
  EXPECT_EQ(entry->backgroundHoldView->frame(), rest);
  EXPECT_TRUE(entry->needRaiseView());
  EXPECT_FALSE(entry->passwordTextField->isFirstResponder());
}

// The operator chooser opens each operator's values with the room and performers.
TEST_F(PhoneCardTest, EachOperatorOpensItsValues) {
  const auto chooser = RechargePhoneChanelTypeViewController::make("300", "21,22");
  env.pushOver(2, chooser);
  struct Case {
    void (RechargePhoneChanelTypeViewController::*click)(ui::Control&);
    int style;
  };
  for (const auto& c : {Case{&RechargePhoneChanelTypeViewController::clickPhoneChanelWithCMCC, kMobile},
                        Case{&RechargePhoneChanelTypeViewController::clickPhoneChanelWithCUCC, kUnicom},
                        Case{&RechargePhoneChanelTypeViewController::clickPhoneChanelWithCTCC, kTelecom}}) {
    SCOPED_TRACE(c.style);
    ((*chooser).*c.click)(sender);
    env.settle();
    const auto values = std::dynamic_pointer_cast<RechargeAmountSelectPhoneCardViewController>(env.top());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->phoneCardStyle(), c.style);
    ASSERT_TRUE(env.waitFor([&] { return values->priceListAnswered(); }));
    env.navigation->popViewControllerAnimated(false);
    env.settle();
  }
}

}  // namespace
}  // namespace rechargetest
