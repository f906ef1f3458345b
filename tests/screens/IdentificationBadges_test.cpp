#include <gtest/gtest.h>

#include "dataservice/UserItem.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "screens/badges/KUVIdentificationView.h"
#include "screens/badges/KUVPopTipsView.h"

namespace {

namespace ui = platform::ui;

std::shared_ptr<UserItem> user() { return std::make_shared<UserItem>(); }

const ui::Event& noEvent() {
  static const ui::Event event({}, platform::TimePoint{});
  return event;
}

std::vector<std::string> names(const std::vector<std::shared_ptr<KUVIdentificationItemView>>& views) {
  std::vector<std::string> out;
  out.reserve(views.size());
  for (const auto& v : views) out.push_back(v->item().ident_name);
  return out;
}

// A user with no identity: seven grey badges in one row from x 55 in level order; the grid is
// 300 x 26; the vests are listed but not drawn.
TEST(IdentificationBadges, AUserWithoutIdentitiesHasSevenGreyBadgesInOneRow) {
  platform::TestMainLoop loop;
  const auto grid = KUVIdentificationView::initWithType(1, user());
  ASSERT_TRUE(grid);
  const auto views = grid->badgeViews();
  EXPECT_EQ(names(views), (std::vector<std::string>{"贵族等级", "红钻会员", "黄色vip", "紫金之星", "红人之星",
                                                    "名人之星", "KuvKuv代理"}));
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_FALSE(views[i]->item().open);
    EXPECT_EQ(views[i]->frame(), (ui::Rect{55 + 24.0 * static_cast<double>(i), 2, 20, 20}));
    const auto picture = std::dynamic_pointer_cast<ui::ImageView>(views[i]->viewWithTag(160));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->image()) << views[i]->item().ident_url;
  }
  EXPECT_EQ(grid->list().size(), 9u);
  EXPECT_EQ(grid->lineNumber(), 1);
  EXPECT_EQ(grid->frame().size, (ui::Size{300, 26}));
  EXPECT_FALSE(KUVIdentificationView::initWithType(1, nullptr));
}

// Lit badges first by level, then grey ones; a red-diamond level outside 1 … 9 is grey at 7.
TEST(IdentificationBadges, LitBadgesLeadInLevelOrder) {
  platform::TestMainLoop loop;
  auto king = user();
  king->nobility = 6;
  king->redDiamondLevel = 3;
  king->isSaler = true;
  king->loverType = 2;
  const auto list = KUVIdentificationView::sortArray(KUVIdentificationView::badgesFor(*king));
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list[0].ident_name, "国王");
  EXPECT_EQ(list[0].level, 1);
  EXPECT_EQ(list[1].ident_url, "personal_ident_redDiamond_three_on@2x");
  EXPECT_EQ(list[1].level, 10);
  EXPECT_EQ(list[2].level, 24);  // the lovers' vest, lit, not drawn
  EXPECT_EQ(list[3].ident_name, "KuvKuv代理");
  EXPECT_EQ(list[4].ident_name, "黄色vip");
  const auto grid = KUVIdentificationView::initWithType(1, king);
  EXPECT_EQ(names(grid->badgeViews()).front(), "国王");
  EXPECT_EQ(grid->badgeViews().size(), 7u);
  for (const int64_t level : {int64_t{0}, int64_t{12}}) {
    auto u = user();
    u->redDiamondLevel = level;
    for (const auto& item : KUVIdentificationView::badgesFor(*u)) {
      if (item.ident_name != "红钻会员") continue;
      EXPECT_FALSE(item.open);
      EXPECT_EQ(item.level, 7);
      EXPECT_EQ(item.ident_url, "personal_ident_redDiamond_off@2x");
    }
  }
}

// A touch on a badge that ends or is cancelled reaches the host; one that begins does not.
TEST(IdentificationBadges, ABadgeTapReachesTheHost) {
  platform::TestMainLoop loop;
  struct Host : KUVIdentificationViewDelegate {
    void identificationView(KUVIdentificationView&, KUVIdentificationItemView& badge) override {
      tapped.push_back(badge.item().ident_name);
    }
    std::vector<std::string> tapped;
  };
  auto host = std::make_shared<Host>();
  const auto grid = KUVIdentificationView::initWithType(1, user());
  grid->setDelegate(host);
  const auto views = grid->badgeViews();
  views[2]->touchesBegan({}, noEvent());
  EXPECT_TRUE(host->tapped.empty());
  views[2]->touchesEnded({}, noEvent());
  views[0]->touchesCancelled({}, noEvent());
  EXPECT_EQ(host->tapped, (std::vector<std::string>{"黄色vip", "贵族等级"}));
}

// The bubble: its bottom at the tapped point, the text cut to 160 pt; near the parent's right
// edge it grows to the left; a touch removes it at once and the timed fade then finds nothing.
TEST(IdentificationBadges, TheTipBubbleFitsItsTextAndParent) {
  platform::TestMainLoop loop;
  auto parent = std::make_shared<ui::View>();
  parent->setFrame({0, 0, 320, 400});
  auto tip = KUVPopTipsView::initWithContent("红钻会员", {100, 200, 20, 20});
  tip->showInView(parent, 4);
  EXPECT_EQ(tip->superview(), parent);
  EXPECT_DOUBLE_EQ(tip->frame().maxY(), 200);
  EXPECT_DOUBLE_EQ(tip->frame().origin.x, 100);
  EXPECT_LE(tip->label()->frame().width(), 160);
  auto longTip = KUVPopTipsView::initWithContent(std::string(60, 'W'), {300, 200, 20, 20});
  longTip->showInView(parent, 4);
  EXPECT_DOUBLE_EQ(longTip->frame().width(), 170);
  EXPECT_DOUBLE_EQ(longTip->frame().maxX(), 332);  // grown left from x + 32
  EXPECT_DOUBLE_EQ(longTip->label()->frame().width(), 160);
  longTip->touchesBegan({}, noEvent());
  EXPECT_EQ(longTip->superview(), nullptr);
  loop.advance(platform::seconds(4.5));
  EXPECT_EQ(tip->superview(), parent);  // fading
  loop.advance(platform::seconds(1));
  EXPECT_EQ(tip->superview(), nullptr);
  EXPECT_EQ(longTip->superview(), nullptr);
}

}  // namespace
