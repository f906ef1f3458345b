// The gift panel's rules: grid geometry, tabs, counts and the send chain's decision table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gifts/GiftPanelTestSupport.h"
#include "gifts/panel/GiftGridGeometry.h"
#include "gifts/panel/GiftPanelTabs.h"
#include "gifts/panel/GiftSendChain.h"

namespace {

TEST(GiftGridGeometry, PagesHoldEightGiftsAndAPartialPageCounts) {
  const GiftGridGeometry g{320, 190};
  // The count is divided by eight and rounded up: 8 gifts fill one page, a ninth opens a second,
  // and no gifts give no page at all.
  const std::vector<std::pair<std::size_t, int64_t>> cases = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
  for (const auto& [count, pages] : cases) EXPECT_EQ(g.pageCount(count), pages) << count << " gifts";
}

TEST(GiftGridGeometry, SlotsAndCentresOfA320By190Grid) {
  const GiftGridGeometry g{320, 190};
  EXPECT_EQ(g.slot(), (platform::ui::Size{78, 80.5}));
  struct Case {
    std::size_t index;
    platform::ui::Point centre;
  };
  // Columns lie 78 apart from 43 and rows 84.5 apart from 46.25. Index 5 is the second cell of the
  // second row: 43 + 78 = 121 and 46.25 + 84.5 = 130.75. Centres are relative to their page, so 13
  // lands where 13 - 8 = 5 does.
  const std::vector<Case> cases = {
      {0, {43, 46.25}},    {3, {277, 46.25}}, {5, {121, 130.75}},  // second row, second column
      {8, {43, 46.25}},                                            // the first cell of the second page
      {13, {121, 130.75}},
  };
  for (const auto& c : cases) EXPECT_EQ(g.cellCentre(c.index), c.centre) << "index " << c.index;
  // Pages are counted from zero, so the ninth gift, index 8, is on page 1.
  EXPECT_EQ(g.pageOf(8), 1);
}

TEST(GiftPanelTabs, OnlyTheFirstHiddenCategoryGoesAndThePackageTabComesLast) {
  // The second argument is the category id and the third its name, which become the tab. Two
  // entries qualify for hiding, the one named "其它" and the one with id 6105; the first goes and
  // the second stays.
  const std::vector<GiftItem> categories = {panelGift("1", "101", "热门", "a"), panelGift("2", "200", "其它", "b"),
                                            panelGift("3", "6105", "幸运", "c"), panelGift("4", "301", "豪华", "d")};
  const std::vector<GiftItem> package = {packageGift("50", 3, true, "我的包裹")};
  struct Case {
    const char* name;
    std::optional<std::vector<GiftItem>> packageList;
    bool loading;
    std::vector<GiftTab> tabs;
  };
  const std::vector<GiftTab> catalogueTabs = {{"101", "热门"}, {"6105", "幸运"}, {"301", "豪华"}};
  auto withPackage = catalogueTabs;
  // The tab takes its name from the package's own gifts, while its id is the fixed 99999.
  withPackage.push_back({"99999", "我的包裹"});
  // The middle case has a package list but is still loading, and the tab is held back: having the
  // list is not enough on its own.
  const std::vector<Case> cases = {
      {"no package", std::nullopt, false, catalogueTabs},
      {"package loading", package, true, catalogueTabs},
      {"package loaded", package, false, withPackage},
  };
  for (const auto& c : cases) EXPECT_EQ(GiftPanelTabs::build(categories, c.packageList, c.loading), c.tabs) << c.name;
  // "6105" first: it goes and "其它" stays.
  const std::vector<GiftItem> idFirst = {panelGift("3", "6105", "幸运", "c"), panelGift("2", "200", "其它", "b")};
  // The same two kinds in reverse order show that position decides which one is hidden, not the
  // name or the id.
  EXPECT_EQ(GiftPanelTabs::build(idFirst, std::nullopt, false), (std::vector<GiftTab>{{"200", "其它"}}));
}

TEST(GiftPanelTabs, ThePanelOpensOnTheLastTabOnlyWhenThePackageHoldsGifts) {
  // The arguments are the number of tabs and the number of package gifts. Four tabs give index 3,
  // the last one, where the package sits.
  EXPECT_EQ(GiftPanelTabs::openingTab(4, 2), std::optional<std::size_t>(3));
  EXPECT_EQ(GiftPanelTabs::openingTab(4, 0), std::nullopt);
  // Without tabs there is no last index to return, even if the package holds gifts.
  EXPECT_EQ(GiftPanelTabs::openingTab(0, 5), std::nullopt);
}

TEST(GiftCounts, TypedCountsReadTheLeadingNumberWithinTheCap) {
  // Leading blanks and a plus sign are skipped, and reading stops at the first character that is
  // no digit, so "7ab" gives 7. Negative or unreadable text gives 0. The 23-digit entry would
  // overflow any 64-bit type and still has to end at the cap.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"66", 66},     {"  12", 12}, {"-5", 0},       {"abc", 0},
      {"", 0},        {"7ab", 7},   {"10000", 9999}, {"99999999999999999999999", 9999},
      {"9999", 9999}, {"+3", 3},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(GiftCounts::typedCount(text, 9999), count) << '"' << text << '"';
  EXPECT_EQ(GiftCounts::typedCount("150", 100), 100);
}

TEST(GiftCounts, TheSheetsButtonsAndTotalsInSixtyFourBits) {
  const auto b = GiftCounts::buttonWithTag(405);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->count, 66);
  EXPECT_EQ(b->imageSet, 99);
  EXPECT_FALSE(GiftCounts::buttonWithTag(413));
  EXPECT_EQ(GiftCounts::title(66), "66个");
  // 500000 coins × 9999 is beyond 32 bits.
  EXPECT_EQ(GiftCounts::totalPrice(std::string("500000"), 9999), 4999500000LL);
  // A gift without a price costs 0 whatever the count.
  EXPECT_EQ(GiftCounts::totalPrice(std::nullopt, 5), 0);
}

TEST(GiftSendChain, TheFirstFailingCheckDecides) {
  const GiftItem ordinary = panelGift("101", "101", "热门", "玫瑰");
  // The wallet and the crown share the category 301 but not the rule: the wallet needs nobility 3,
  // the crown just 1. The wallet's stricter check comes first, so with nobility 0 it still answers
  // kEarlsOnly and not kNoblesOnly.
  const GiftItem wallet = panelGift("301", "301", "贵族专用", "LV钱包");
  const GiftItem crown = panelGift("302", "301", "贵族专用", "皇冠");
  const GiftItem votes = panelGift("50", "99999", "包裹", "选票");
  const GiftItem noCategory = panelGift("401", "", "特别", "徽章");
  // Named differently from the package gift above but with the same category id 99999, so it shows
  // that the id, not the name, marks a package gift.
  const GiftItem renamedPackage = panelGift("51", "99999", "背包", "每日票");
  // The defaults pass every check for an ordinary gift, so each case changes just what it is
  // about. A new field in GiftSendFacts that can refuse a gift needs a passing value here.
  auto facts = [](std::optional<GiftItem> gift, int32_t nobility = 0) {
    GiftSendFacts f;
    f.loggedIn = true;
    f.gift = std::move(gift);
    f.hasReceiver = true;
    f.count = 1;
    f.nobility = nobility;
    f.senderPresent = true;
    f.packageCount = 4;
    return f;
  };
  struct Case {
    const char* name;
    GiftSendFacts facts;
    GiftSendStep step;
  };
  std::vector<Case> cases = {
      {"ordinary", facts(ordinary), GiftSendStep::kSendCatalogue},
      {"no gift", facts(std::nullopt), GiftSendStep::kNoGift},
      {"wallet, nobility 1", facts(wallet, 1), GiftSendStep::kEarlsOnly},
      {"wallet, nobility 2", facts(wallet, 2), GiftSendStep::kEarlsOnly},
      {"wallet, nobility 3", facts(wallet, 3), GiftSendStep::kSendCatalogue},
      {"wallet, nobility 0", facts(wallet, 0), GiftSendStep::kEarlsOnly},
      {"nobles' other gift, nobility 1", facts(crown, 1), GiftSendStep::kSendCatalogue},
      {"nobles' other gift, nobility 0", facts(crown, 0), GiftSendStep::kNoblesOnly},
      {"package 4 of 4", facts(votes), GiftSendStep::kSendPackage},
      {"a package tab of another name", facts(renamedPackage), GiftSendStep::kSendPackage},
      {"no category id, nobility 0", facts(noCategory, 0), GiftSendStep::kNotPermitted},
      {"no category id, nobility 1", facts(noCategory, 1), GiftSendStep::kSendCatalogue},
  };
  auto add = [&](const char* name, GiftSendFacts f, GiftSendStep step) { cases.push_back({name, std::move(f), step}); };
  // Starting again from facts() before each group keeps one case's change from leaking into the
  // next; add() takes its own copy, so f can be changed afterwards.
  auto f = facts(votes);
  // The default package holds 4, so 5 is the first count it cannot cover.
  f.count = 5;
  add("package 5 of 4", f, GiftSendStep::kPackageShort);
  f = facts(ordinary);
  f.senderPresent = false;
  add("not in the user list", f, GiftSendStep::kNotPermitted);
  f = facts(ordinary);
  f.loggedIn = false;
  // Two faults at once, no login and no gift: the answer kAskLogin shows that the login is checked
  // first.
  f.gift.reset();
  add("guest", f, GiftSendStep::kAskLogin);
  f = facts(ordinary);
  f.count = 0;
  add("count 0", f, GiftSendStep::kBadCount);
  f = facts(ordinary);
  f.hasReceiver = false;
  add("no receiver", f, GiftSendStep::kNoReceiver);
  // Builds on the case before, with the receiver still missing. The flag changes which refusal is
  // given, not whether there is one.
  f.oneTapTips = true;
  add("no one on the microphone", f, GiftSendStep::kNoMicUser);
  for (const auto& c : cases) EXPECT_EQ(GiftSendChain::decide(c.facts), c.step) << c.name;
}

TEST(GiftSendChain, EachRefusalHasItsAlert) {
  struct Case {
    GiftSendStep step;
    GiftSendAlert alert;
  };
  // The text depends on the step alone, since alertFor() is not told which gift was chosen. The
  // refusals with a button caption carry a non-zero number as well: 10001 for both nobility
  // refusals, 10002 for the package.
  const std::vector<Case> cases = {
      {GiftSendStep::kNoGift, {"请先选择个礼物再发送啊亲", 1, 0, ""}},
      {GiftSendStep::kNoMicUser, {"当前麦上没有用户，无法发送礼物", 1, 0, ""}},
      {GiftSendStep::kEarlsOnly, {"稀有礼物，仅供伯爵及伯爵以上贵族级别使用", 0, 10001, "了解详情"}},
      {GiftSendStep::kNoblesOnly, {"稀有礼物，仅供贵族使用", 0, 10001, "了解详情"}},
      {GiftSendStep::kPackageShort, {"您包裹里的【女神选票】不足！", 0, 10002, "确定"}},
      {GiftSendStep::kNotPermitted, {"您购买此商品的权限不够", 1, 0, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(GiftSendChain::alertFor(c.step), c.alert) << c.alert.text;
  // Sending and asking for a login are steps without an alert, so the caller must be ready for an
  // empty result.
  EXPECT_FALSE(GiftSendChain::alertFor(GiftSendStep::kSendCatalogue));
  EXPECT_FALSE(GiftSendChain::alertFor(GiftSendStep::kAskLogin));
}

}  // namespace
