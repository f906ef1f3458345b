/*
 * Runs one badge-tip scenario on two recharge screens, the wallet amount screen and the phone card
 * screen, through their common base RechargeAmountScreen. Each screen is pushed and settled first,
 * then gets its badge taps and its touch by direct calls to its handlers. The tip is looked up by
 * tag in the scroll view after each step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PaymentScreensEnvironment.h"
#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/mode/RechargeWays.h"
#include "recharge/phonecard/RechargeAmountSelectPhoneCardViewController.h"
#include "screens/badges/KUVPopTipsView.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

// The event is static because callers receive a reference that has to outlive the call.
const ui::Event& noEvent() {
  static const ui::Event event({}, platform::TimePoint{});
  return event;
}

std::shared_ptr<KUVIdentificationItemView> badge(const std::string& name, double x) {
  KUVIdentificationItem item;
  item.ident_name = name;
  return KUVIdentificationItemView::initWithFrame({x, 2, 20, 20}, item);
}

// Gives null both when no view carries the tag and when the tagged view is of another type, so one
// check covers presence and kind.
std::shared_ptr<KUVPopTipsView> tipOf(const RechargeAmountScreen& screen) {
  return std::dynamic_pointer_cast<KUVPopTipsView>(
      screen.contentScrollView->viewWithTag(RechargeAmountScreen::kBadgeTipTag));
}

// On both amount screens a badge tap shows the badge's name in the scroll area, a second tap
// replaces that tip, and a touch anywhere on the screen takes it away.
TEST(AmountScreenBadgeTip, ATapShowsOneTipAndATouchOnTheScreenTakesItAway) {
  PaymentScreensEnvironment env;
  // Keeps every price manager the openers create, so that each can be closed after the loop. The
  // openers capture this vector by reference.
  std::vector<std::shared_ptr<PaymentAmountManager>> prices;
  const std::function<std::shared_ptr<RechargeAmountScreen>()> openers[] = {
      [&] {
        prices.push_back(PaymentAmountManager::make());
        return RechargeAmountSelectViewController::make("", "", std::nullopt, kWayWalletApp, {prices.back()});
      },
      [&] {
        prices.push_back(PaymentAmountManager::make());
        return RechargeAmountSelectPhoneCardViewController::make(1, "", "", {prices.back()});
      },
  };
  for (const auto& open : openers) {
    const auto screen = open();
    SCOPED_TRACE(screen->className());
    env.pushOver(2, screen);
    env.settle();
    ASSERT_TRUE(screen->contentScrollView);
    KUVIdentificationView grid;
    const auto first = badge("富豪", 4);
    const auto second = badge("贵族", 28);

    screen->identificationView(grid, *first);
    ASSERT_TRUE(tipOf(*screen));
    EXPECT_EQ(tipOf(*screen)->content(), "富豪");
    screen->identificationView(grid, *second);
    ASSERT_TRUE(tipOf(*screen));
    EXPECT_EQ(tipOf(*screen)->content(), "贵族");
    size_t tips = 0;
    // tipOf returns one view at most, so a first tip left beside the second would show up only in
    // this count. Each match adds 1.
    for (const auto& v : screen->contentScrollView->subviews()) tips += v->tag() == RechargeAmountScreen::kBadgeTipTag;
    EXPECT_EQ(tips, 1u);

    screen->touchesBegan({}, noEvent());
    EXPECT_FALSE(tipOf(*screen));
  }
  for (const auto& p : prices) p->close();
}

}  // namespace
}  // namespace rechargetest
