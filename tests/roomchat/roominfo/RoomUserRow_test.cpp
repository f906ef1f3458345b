// The room user row: its badge tables, the identity strip and the row's portrait.
#include <gtest/gtest.h>

#include <fstream>

#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/roominfo/QVRoomInfoUserIdentifyView.h"
#include "roomchat/roominfo/RoomUserBadges.h"
#include "roomchat/roominfo/RoomUserListTableCell.h"
#include "screens/AsyncImageView.h"

namespace {

namespace ui = platform::ui;

// Covers every rule from 0 to 8 and one value past each end. Rules 0, 9 and -1 give no badge at
// all, not a default picture. The mapping is not one to one: 1 and 8 share a picture.
TEST(RoomUserBadges, RoleBadgesByRule) {
  const std::vector<std::pair<int32_t, std::optional<std::string>>> table = {
      {0, std::nullopt},
      {1, "live_roominfo_rulesop@2x.png"},
      {2, "live_roominfo_ruletop@2x.png"},
      {3, "live_roominfo_ruleop@2x.png"},
      {4, "live_roominfo_ruledop@2x.png"},
      {5, "live_roominfo_rulemop@2x.png"},
      {6, "live_roominfo_rulecop@2x.png"},
      {7, "live_roominfo_rulepop@2x.png"},
      {8, "live_roominfo_rulesop@2x.png"},
      {9, std::nullopt},
      {-1, std::nullopt},
  };
  // Streaming the rule into the failure message tells which row of the table broke, since all rows
  // fail on this same line.
  for (const auto& [rule, badge] : table) EXPECT_EQ(RoomUserBadges::roleBadgeImageName(rule), badge) << rule;
  EXPECT_EQ(RoomUserBadges::roleBadgeImageName(1), RoomUserBadges::roleBadgeImageName(8));
}

// Yellow counts only while red is zero; the levels are not compared with each other. So red 1 with
// yellow 5 still gives the red icon, and any red value other than zero, even -1, is enough.
TEST(RoomUserBadges, RedDiamondsWinOverYellowOnes) {
  struct Case {
    int64_t red, yellow;
    std::optional<std::string> icon;
  };
  for (const auto& c : std::vector<Case>{{0, 0, std::nullopt},
                                         {3, 0, "live_roominfo_redvip.png"},
                                         {0, 2, "live_roominfo_yellowvip.png"},
                                         {1, 5, "live_roominfo_redvip.png"},
                                         {-1, 0, "live_roominfo_redvip.png"}}) {
    UserItem user;
    user.redDiamondLevel = c.red;
    user.yellowDiamondLevel = c.yellow;
    EXPECT_EQ(RoomUserBadges::vipImageName(user), c.icon) << c.red << "/" << c.yellow;
  }
}

// The argument says whether the user may talk now, and the pictures offer the opposite: true gives
// the forbid pair, false the cancel pair. The names are compared character for character, so a
// renamed picture has to be changed here as well.
TEST(RoomUserBadges, ForbidButtonShowsWhatAPressDoes) {
  EXPECT_EQ(RoomUserBadges::forbidButtonImages(true).normal, "live_roominfo_forbidtalk_normal.png");
  EXPECT_EQ(RoomUserBadges::forbidButtonImages(true).highlighted, "live_roominfo_forbidtalk_hithligth.png");
  EXPECT_EQ(RoomUserBadges::forbidButtonImages(false).normal, "live_roominfo_cancelforbidtext_normal@2x");
  EXPECT_EQ(RoomUserBadges::forbidButtonImages(false).highlighted, "live_roominfo_cancelforbidtext_highlight@2x.png");
}

// The order of the items is the order on the strip: nobility first, then purple star, then famous
// star. The first icon is 39 wide and the stars 20, which is why the positions below are not
// evenly spaced.
TEST(RoomUserBadges, IdentityIconsInStripOrderWithTheirPositions) {
  UserItem user;
  user.nobility = 4;
  user.isPurpleStar = true;
  user.isFamousStar = true;
  const auto items = RoomUserBadges::identityItems(user);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (QVRoomInfoUserIdentifyItem{"live_roominfoIde_marquis@2x", {39, 20}}));
  EXPECT_EQ(items[1], (QVRoomInfoUserIdentifyItem{"personal_ident_purpleStar_on@2x", {20, 20}}));
  EXPECT_EQ(items[2], (QVRoomInfoUserIdentifyItem{"personal_ident_popularStar_on@2x", {20, 20}}));
  // Widths before the icon plus 5 points per icon before it.
  EXPECT_EQ(RoomUserBadges::identityIconXs(items), (std::vector<double>{0, 44, 69}));
  // The length sums the widths alone, 39 + 20 + 20 = 79, without the 5 point gaps. The last icon
  // ends at 69 + 20 = 89, so code that places something after the icons has to add the gaps
  // itself.
  EXPECT_EQ(RoomUserBadges::identityLength(items), 79);

  // Grade 4 was checked above; these are the other grades. Each user here has nothing but the
  // grade, so exactly one item must come back.
  for (const auto& [grade, name] : std::vector<std::pair<int32_t, std::string>>{{1, "live_roominfoIde_baron@2x"},
                                                                                {2, "live_roominfoIde_vicomte@2x"},
                                                                                {3, "live_roominfoIde_earl@2x"},
                                                                                {5, "live_roominfoIde_duke@2x"},
                                                                                {6, "live_roominfoIde_king@2x"}}) {
    UserItem noble;
    noble.nobility = grade;
    ASSERT_EQ(RoomUserBadges::identityItems(noble).size(), 1u);
    EXPECT_EQ(RoomUserBadges::identityItems(noble)[0].imagePath, name);
  }
  UserItem none;
  none.nobility = 7;  // no such grade
  EXPECT_TRUE(RoomUserBadges::identityItems(none).empty());
}

// The id is matched as plain text, with no regard for where a number begins or ends. With several
// ids in one address the order of the search list decides, not the place in the address: 2100
// stands first in the third one, yet 2094 is the answer.
TEST(RoomUserBadges, KnownPersonalIconIsFoundAnywhereInTheUrl) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
      {"http://x/icons/2097.gif", "2097"},     {"http://x/icons/120971.gif", "2097"},  // inside a longer number
      {"http://x/2100/a/2094.gif", "2094"},  // both: the earlier in the search order
      {"http://x/icons/2106_big.png", "2106"}, {"http://x/icons/2095.gif", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [url, id] : table) EXPECT_EQ(RoomUserBadges::knownPersonalIconId(url), id) << url;
  EXPECT_EQ(RoomUserBadges::personalIconImageName("2097"), "dynamicImage_2097");
}

// The address ends in 92097.gif, which contains the known id 2097, so the strip takes the picture
// from the package. The two image accessors exclude each other: here the package one is set and
// the downloaded one stays empty.
TEST(RoomUserIdentifyView, KnownPersonalIconIsThePackagePictureAfterTheIcons) {
  RoomChatTestEnvironment env;
  UserItem user;
  user.nobility = 1;
  user.isCelebrityStar = true;
  user.dynamicIconUrl = "http://127.0.0.1:9/icon/92097.gif";
  auto strip = QVRoomInfoUserIdentifyView::make(user);
  strip->setFrame(ui::Rect{0, 0, 200, 20});
  env.window->addSubview(strip);
  // The frames are read right after this call and the loop is never run, so the layout has to be
  // forced here.
  strip->layoutIfNeeded();
  ASSERT_TRUE(strip->dynamicNewImage());
  EXPECT_FALSE(strip->dynamicImage());  // nothing downloaded
  ASSERT_TRUE(strip->dynamicNewImage()->image());
  // Two icons (39 + 20) and two gaps.
  EXPECT_EQ(strip->dynamicNewImage()->frame().origin.x, 69);
  EXPECT_EQ(strip->dynamicNewImage()->frame().origin.y, 0);
  ASSERT_TRUE(strip->viewWithTag(QVRoomInfoUserIdentifyView::kContainerTag));
  // The container has one subview for each identity icon, nobility and celebrity star, so the
  // personal picture does not add to its count.
  EXPECT_EQ(strip->viewWithTag(QVRoomInfoUserIdentifyView::kContainerTag)->subviews().size(), 2u);
}

// 3001 contains no known id, so the strip uses the view for a downloaded picture instead. With no
// identity icons before it, x is 0; it is 14 points square and starts 4 points down, while a
// package picture starts at 0. Only the frame is checked, so the test does not wait for the
// download.
TEST(RoomUserIdentifyView, UnknownPersonalIconIsDownloadedSmallBelowTheTop) {
  RoomChatTestEnvironment env;
  UserItem user;
  user.dynamicIconUrl = env.service.baseUrl() + "/icon/3001.png";
  auto strip = QVRoomInfoUserIdentifyView::make(user);
  strip->setFrame(ui::Rect{0, 0, 200, 20});
  env.window->addSubview(strip);
  strip->layoutIfNeeded();
  ASSERT_TRUE(strip->dynamicImage());
  EXPECT_FALSE(strip->dynamicNewImage());
  EXPECT_EQ(strip->dynamicImage()->frame(), (ui::Rect{0, 4, 14, 14}));
}

// One row cell, loaded directly without a table around it. The environment is declared before the
// cell, so it exists when the cell is made and is destroyed after it.
class RoomUserRowTest : public ::testing::Test {
 protected:
  RoomChatTestEnvironment env;
  std::shared_ptr<RoomUserListTableCell> cell = RoomUserListTableCell::make("row");

  // A fatal failure in SetUp skips the test body, so the tests can use the cell without checking
  // it for null.
  void SetUp() override { ASSERT_TRUE(cell); }
  // Counts the strips among the direct subviews. The lookup by tag returns a single view and could
  // not reveal a second strip left behind by an earlier user.
  int stripsInRow() const {
    int strips = 0;
    for (const auto& v : cell->contentView()->subviews()) {
      if (v->tag() == RoomUserListTableCell::kIdentifyViewTag) ++strips;
    }
    return strips;
  }
  // Looked up afresh on each call, because loading another user may put a new strip in the row and
  // a kept pointer would then show the old one.
  std::shared_ptr<ui::View> strip() const {
    return cell->contentView()->viewWithTag(RoomUserListTableCell::kIdentifyViewTag);
  }
};

// Even a user without any icon gets a strip view, only with an empty item list. Without a role
// badge the strip starts 8 points right of the portrait, but its top still follows the badge view,
// which keeps its frame while it has no picture.
TEST_F(RoomUserRowTest, APlainUserShowsNoBadgeAndAnEmptyStripRightOfThePortrait) {
  cell->loadCellDataWithItem(std::make_shared<UserItem>(*roomUser("123")));
  EXPECT_EQ(cell->nameLabel()->text(), "用户123");
  EXPECT_EQ(cell->userIDLabel()->text(), "123");
  EXPECT_FALSE(cell->userIdentifyRule()->image());
  EXPECT_FALSE(cell->vipInfoImage()->image());
  ASSERT_TRUE(strip());
  EXPECT_EQ(strip()->frame().origin.x, cell->userIconImagView()->frame().maxX() + 8);
  EXPECT_EQ(strip()->frame().origin.y, cell->userIdentifyRule()->frame().origin.y);
  EXPECT_EQ(strip()->frame().size.height, cell->userIconImagView()->frame().size.height / 2);
  EXPECT_EQ(strip()->frame().size.width, cell->bounds().size.width - 120);
  auto identity = std::dynamic_pointer_cast<QVRoomInfoUserIdentifyView>(strip());
  ASSERT_TRUE(identity);
  EXPECT_TRUE(identity->identifyMArray().empty());
}

// With a role badge the strip is placed from the badge's right edge plus 5, not from the portrait
// plus 8. The second load then checks that nothing of the first user stays in the row.
TEST_F(RoomUserRowTest, ABadgedUserStripStartsAfterTheBadgeAndAReusedRowReplacesItsStrip) {
  cell->loadCellDataWithItem(std::make_shared<UserItem>(*roomUser("1", 5, true, [](UserItem& u) {
    u.yellowDiamondLevel = 2;
    u.nobility = 6;
  })));
  EXPECT_TRUE(cell->userIdentifyRule()->image());
  EXPECT_TRUE(cell->vipInfoImage()->image());
  EXPECT_EQ(strip()->frame().origin.x, cell->userIdentifyRule()->frame().maxX() + 5);
  EXPECT_EQ(stripsInRow(), 1);
  // The row is reused for another user: one strip, the new user's.
  cell->prepareForReuse();
  cell->loadCellDataWithItem(std::make_shared<UserItem>(*roomUser("2")));
  EXPECT_EQ(stripsInRow(), 1);
  auto identity = std::dynamic_pointer_cast<QVRoomInfoUserIdentifyView>(strip());
  ASSERT_TRUE(identity);
  EXPECT_TRUE(identity->identifyMArray().empty());
  // The second user has no role badge, so the picture set for the first one must have been
  // cleared, not merely left alone.
  EXPECT_FALSE(cell->userIdentifyRule()->image());
}

TEST_F(RoomUserRowTest, APortraitFileThatIsMissingOrBrokenShowsTheDefault) {
  const std::string missing = (env.dir.path() / "missing.png").string();
  const std::string broken = (env.dir.path() / "broken.png").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // cell tries to read it.
  std::ofstream(broken) << "not a picture";
  for (const auto& path : {std::string(), missing, broken}) {
    cell->loadUserIconWithImagePath(path);
    EXPECT_EQ(cell->shownPortrait(), RoomUserListTableCell::kDefaultPortrait) << path;
    // The reported name alone would not prove that anything is drawn, so the view must hold a
    // picture too.
    EXPECT_TRUE(cell->userIconImagView()->image()) << path;
  }
}

// The title names what a press will do: false offers to lift the ban, true offers to impose it.
// The second user is loaded without preparing the cell for reuse, so loading alone has to update
// the title.
TEST_F(RoomUserRowTest, TheForbidButtonAndFoldFollowTheUser) {
  cell->loadCellDataWithItem(std::make_shared<UserItem>(*roomUser("7", 0, false)));
  EXPECT_EQ(cell->forbidTalkBtn()->title(ui::ControlStateNormal), "解禁");
  cell->loadCellDataWithItem(std::make_shared<UserItem>(*roomUser("8", 0, true)));
  EXPECT_EQ(cell->forbidTalkBtn()->title(ui::ControlStateNormal), "禁言");
  // The argument is the hidden state, not the shown one: false opens the fold and true closes it.
  cell->configExtendViewHideState(false);
  EXPECT_FALSE(cell->extendView()->isHidden());
  cell->configExtendViewHideState(true);
  EXPECT_TRUE(cell->extendView()->isHidden());
}

}  // namespace
