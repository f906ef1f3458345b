#include <gtest/gtest.h>

#include <regex>

#include "PaymentScreensEnvironment.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "recharge/result/CoustomLabel.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "recharge/result/ResultAlert.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

class RecordingAlertDelegate : public ResultAlertDelegate {
 public:
  void alert(ResultAlert& alert, int64_t index) override {
    clicks.push_back(index);
    wasInWindow.push_back(alert.superview() != nullptr);
  }
  std::vector<int64_t> clicks;
  std::vector<bool> wasInWindow;
};

class ResultScreensTest : public ::testing::Test {
 protected:
  PaymentScreensEnvironment env;
  ui::Control sender;
};

// Close and try again pop as many screens as the pay type and the fixed-amount flag say; the
// in-app purchase pops nothing. Each press is counted under the payment way's name.
TEST_F(ResultScreensTest, CloseAndAgainPopCountsFollowThePayTypeAndTheFixedFlag) {
  struct Case {
    RechargePayType type;
    bool immutable;
    size_t close;
    size_t again;
  };
  const Case cases[] = {
      {RechargePayType::kWalletQuick, false, 3, 2}, {RechargePayType::kWalletQuick, true, 3, 1},
      {RechargePayType::kWalletWeb, false, 4, 3},   {RechargePayType::kWalletWeb, true, 4, 2},
      {RechargePayType::kPhoneCard, false, 5, 3},   {RechargePayType::kPhoneCard, true, 5, 3},
      {RechargePayType::kIAP, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rechargePayTypeName(c.type) + (c.immutable ? " fixed" : " free"));
    for (const bool close : {true, false}) {
      env.navigation->popToRootViewControllerAnimated(false);
      env.settle();
      platform::Analytics::shared().clear();
      auto screen = RechargeReslutFailedViewController::make(std::nullopt, std::nullopt, c.type, c.immutable);
      env.pushOver(6, screen);
      const size_t before = env.depth();
      if (close) {
        screen->closeViewClick(sender);
      } else {
        screen->againBtnClick(sender);
      }
      env.settle();
      EXPECT_EQ(before - env.depth(), close ? c.close : c.again);
      std::vector<platform::Analytics::Record> events;
      for (const auto& r : platform::Analytics::shared().records()) {
        if (r.kind == platform::Analytics::Record::Kind::Event) events.push_back(r);
      }
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].name, "EnchargeFail");
      EXPECT_EQ(events[0].attributes, (std::map<std::string, std::string>{
                                          {rechargePayTypeName(c.type), close ? "关闭点击次数" : "继续充值点击次数"}}));
    }
  }
}

// Without a reason the label hides and the panel moves up 15 pt; with one it reads
// "失败原因：…" in place. Either way the bubble says the recharge failed, and drag-back is off
// while the screen shows.
TEST_F(ResultScreensTest, AHiddenReasonMovesThePanelUp) {
  auto plain =
      RechargeReslutFailedViewController::make(std::nullopt, std::nullopt, RechargePayType::kWalletQuick, false);
  auto reasoned = RechargeReslutFailedViewController::make(std::string("余额不足"), std::nullopt,
                                                           RechargePayType::kWalletQuick, false);
  env.push(plain);
  ASSERT_TRUE(plain->contentView && plain->errorMsgLabel);
  EXPECT_TRUE(plain->errorMsgLabel->isHidden());
  EXPECT_FALSE(env.navigation->canDragBack());
  env.push(reasoned);
  EXPECT_FALSE(reasoned->errorMsgLabel->isHidden());
  EXPECT_EQ(reasoned->errorMsgLabel->text(), "失败原因：余额不足");
  EXPECT_DOUBLE_EQ(reasoned->contentView->frame().origin.y - plain->contentView->frame().origin.y, 15);
  ASSERT_TRUE(reasoned->textAlertView());
  env.navigation->popToRootViewControllerAnimated(false);
  env.settle();
  EXPECT_TRUE(env.navigation->canDragBack());
}

// From a room the service-room button asks first (and "确定" enters with layer 5, or 7 for a
// phone card); outside a room it enters at once with layer 4, or 6.
TEST_F(ResultScreensTest, TheServiceRoomAsksFirstOnlyFromARoom) {
  struct Case {
    RechargePayType type;
    bool fromRoom;
    int32_t layer;
  };
  for (const auto& c : {Case{RechargePayType::kWalletQuick, true, 5}, Case{RechargePayType::kPhoneCard, true, 7},
                        Case{RechargePayType::kWalletWeb, false, 4}, Case{RechargePayType::kPhoneCard, false, 6}}) {
    SCOPED_TRACE(rechargePayTypeName(c.type) + (c.fromRoom ? " from a room" : " elsewhere"));
    env.serviceRooms.clear();
    auto screen = RechargeReslutFailedViewController::make(
        std::nullopt, c.fromRoom ? std::optional<std::string>("8001") : std::nullopt, c.type, false);
    env.push(screen);
    screen->serviceBtnClick(sender);
    env.settle();
    const auto alerts = ui::AlertView::visible();
    if (c.fromRoom) {
      EXPECT_TRUE(env.serviceRooms.empty());
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->message(), "您确定要离开当前房间进入客服房间吗？");
      alerts[0]->pressButton(1);
      env.settle();
    } else {
      EXPECT_TRUE(alerts.empty());
    }
    ASSERT_EQ(env.serviceRooms.size(), 1u);
    EXPECT_EQ(env.serviceRooms[0], std::make_pair(std::string("205811"), c.layer));
    EXPECT_EQ(env.top()->className(), "Filler:service room");
  }
}

// A success: the progress parts hide, the title is centred 4 pt higher, and the credited line
// (236 x 40 at 42, 70) reads the id and the coins in pink among grey fixed parts.
TEST_F(ResultScreensTest, TheSuccessFormShowsTheCreditedLineInItsColours) {
  auto delegate = std::make_shared<RecordingAlertDelegate>();
  auto plainTitle = ResultAlert::initWithTitle("t", "d", ResultAlert::kSubmittedType, delegate, "1", "2");
  auto alert = ResultAlert::initWithTitle("恭喜您充值成功!", "", ResultAlert::kSuccessType, delegate, "10086", "6000");
  ASSERT_TRUE(alert && plainTitle);
  for (const auto& part :
       {alert->rightIcon, alert->lineH, alert->submitSuccess, alert->hours, alert->reach, alert->progressView}) {
    EXPECT_TRUE(part->isHidden());
  }
  EXPECT_TRUE(alert->detailLabel->isHidden());
  EXPECT_TRUE(alert->timeLabel->isHidden());
  EXPECT_FALSE(plainTitle->progressView->isHidden());
  EXPECT_DOUBLE_EQ(plainTitle->titleLabel->center().y - alert->titleLabel->center().y, 4);
  EXPECT_EQ(alert->titleLabel->textAlignment(), ui::TextAlignment::Center);
  const auto line = alert->creditedLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->superview(), alert->contentView);
  EXPECT_EQ(line->frame(), (ui::Rect{42, 70, 236, 40}));
  const auto text = line->attributedText();
  EXPECT_EQ(text.text(), "您本次为KuvKuv号[10086]成功充入6000KuvKuv币");
  std::string pink;
  for (const auto& run : text.runs()) {
    ASSERT_TRUE(run.color);
    EXPECT_EQ(run.font->pointSize(), 14);
    if (*run.color == CoustomLabel::kValueColor) {
      pink += "[" + run.text + "]";
    } else {
      EXPECT_EQ(*run.color, (ui::Color{0.4, 0.4, 0.4, 1}));
    }
  }
  EXPECT_EQ(pink, "[10086][6000]");
}

// The credited line breaks between words: the user id and the coins never end one line and go
// on at the start of the next ("6" / "00").
TEST_F(ResultScreensTest, TheCreditedLineKeepsEveryNumberWholeOnOneLine) {
  const struct {
    const char* userID;
    const char* coins;
  } cases[] = {{"880100", "600"},        {"880100", "12000"}, {"10086", "6000"},
               {"1234567890", "120000"}, {"88", "6"},         {"880100", "3000000"}};
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.userID) + " " + c.coins);
    const CoustomLabel line(c.userID, c.coins, ResultAlert::kCreditedLineFrame);
    const auto lines = ui::GraphicsContext::drawnLines(line.attributedText(), line.bounds(), CoustomLabel::textStyle());
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      joined += lines[i];
      if (i == 0 || lines[i - 1].empty() || lines[i].empty()) continue;
      EXPECT_FALSE(isDigit(lines[i - 1].back()) && isDigit(lines[i].front()))
          << "\"" << lines[i - 1] << "\" / \"" << lines[i] << "\"";
    }
    EXPECT_EQ(joined, line.attributedText().text());
  }
}

// The submitted form shows the local time as "HH:mm"; a button hides the alert (half size in
// 0.1 s, then out of the window) and tells the delegate its index.
TEST_F(ResultScreensTest, TheSubmittedFormShowsTheTimeAndAButtonClosesIt) {
  auto delegate = std::make_shared<RecordingAlertDelegate>();
  auto alert = ResultAlert::initWithTitle("您已提交成功!", "24小时内到账,请注意查收。", ResultAlert::kSubmittedType,
                                          delegate, "10086", "600");
  ASSERT_TRUE(alert);
  EXPECT_TRUE(std::regex_match(alert->timeLabel->text(), std::regex("[0-2][0-9]:[0-5][0-9]")));
  EXPECT_EQ(alert->detailLabel->text(), "24小时内到账,请注意查收。");
  EXPECT_FALSE(alert->creditedLine());
  alert->showAlert();
  EXPECT_EQ(alert->superview(), env.window);
  EXPECT_EQ(alert->frame(), env.window->bounds());
  alert->rightBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(delegate->clicks, std::vector<int64_t>{1});
  EXPECT_EQ(delegate->wasInWindow, std::vector<bool>{true});
  env.loop.advance(platform::seconds(0.2));
  EXPECT_EQ(alert->superview(), nullptr);
}

// Escape closes the alert as its left button does, and only once; the screen under it stays.
TEST_F(ResultScreensTest, TheBackCommandClosesTheAlertByItsLeftButton) {
  for (const int32_t type : {ResultAlert::kSubmittedType, ResultAlert::kSuccessType}) {
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = ResultAlert::initWithTitle("t", "d", type, delegate, "10086", "600");
    ASSERT_TRUE(alert);
    alert->showAlert();
    EXPECT_EQ(ui::backTarget().kind, ui::BackTarget::Kind::kOverlay);
    const auto screens = env.top();
    EXPECT_TRUE(ui::goBack());
    EXPECT_TRUE(ui::goBack()) << "while it leaves, it still keeps the back from the screen";
    EXPECT_EQ(delegate->clicks, std::vector<int64_t>{alert->leftBtn->isHidden() ? 1 : 0});
    env.loop.advance(platform::seconds(0.2));
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(env.top(), screens);
  }
}

// A credited line too long for its frame is cut at the frame: nothing is drawn below it.
TEST_F(ResultScreensTest, ALongCreditedLineIsNotDrawnBeyondItsFrame) {
  auto alert = ResultAlert::initWithTitle("恭喜您充值成功!", "", ResultAlert::kSuccessType, {}, std::string(60, '8'),
                                          "999999999");
  ASSERT_TRUE(alert);
  const auto picture = ui::renderView(*alert->contentView, 1);
  ASSERT_TRUE(picture);
  int inked = 0;
  int inkedBelow = 0;
  for (int y = 70; y < 130; ++y) {
    for (int x = 42; x < 278; ++x) {
      const auto c = picture->pixelAt(x, y);
      const bool ink = c.r < 0.9 || c.g < 0.9 || c.b < 0.9;
      (y < 110 ? inked : inkedBelow) += ink ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(inkedBelow, 0);
}

}  // namespace
}  // namespace rechargetest
