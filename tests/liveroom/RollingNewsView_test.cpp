// The rolling news on the virtual clock: queue rules, 18 s passes, the row's layout and the
// repeated-text rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MediaPlayerFixture.h"
#include "dataservice/UserItem.h"
#include "liveroom/QVRollingNewsView.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"
#include "signalling/PresentGoodsItem.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using ::testing::ElementsAre;

// Sets just the id and the name, the two parts that the row shows as "name(id)".
std::shared_ptr<UserItem> person(const std::string& id, const std::string& name) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = name;
  return u;
}

// A world gift from `giver` to `receiver`, sent at `time`.
NewsItem news(const std::string& giver, const std::string& receiver, int32_t count, const std::string& gift = "7",
              const std::string& time = "12:00", int32_t moveStatus = 1) {
  auto present = std::make_shared<PresentGoodsItem>();
  present->srcUserItem = person(giver, "送礼" + giver);
  present->dstUserItem = person(receiver, "主播" + receiver);
  present->goodId = gift;
  // Both ids are the same here, so the tests do not tell which of them the catalogue is asked
  // with.
  present->baseGoodId = gift;
  present->goodNumber = count;
  present->presentDateDesc = time;
  NewsItem item;
  item.presentGoodsItem = present;
  // Takes effect only together with a fontName, as the two font tests at the end show.
  item.sizeOfText = 17.0f;
  item.moveStatus = moveStatus;
  item.moveSpeed = 2;
  item.playCount = 1;
  return item;
}

// Both callbacks write to one list, so tests can check their order against each other. The value
// is 1 when an item starts its pass and -1 when a repeated item is dropped.
struct RecordingNewsDelegate : QVRollingNewsViewDelegate {
  std::vector<std::string> calls;
  void rollingNewsViewNoNews(int32_t value) override { calls.push_back("noNews(" + std::to_string(value) + ")"); }
  void rollingNewsAnimationDidStop() override { calls.push_back("didStop"); }
};

// The tests share one rhythm: add items, start, run the loop until idle so that the catalogue's
// answer arrives, then advance the clock through the pass. Without the idle run the row has not
// been filled yet.
class RollingNewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = QVRollingNewsView::loadFromLayout();
    ASSERT_TRUE(view);
    view->setDelegate(delegate);
    // The catalogue answers on a later turn of the main loop, as the store does.
    view->setGiftLookup([this](const std::string& id, std::function<void(std::optional<GiftItem>)> completed) {
      // Noted when asked, not when answered, so the list's length tells how many times the view
      // tried to show an item.
      lookups.push_back(id);
      std::optional<GiftItem> gift;
      if (auto it = catalogue.find(id); it != catalogue.end()) gift = it->second;
      platform::RunLoop::main().postAsync([completed = std::move(completed), gift] { completed(gift); });
    });
    GiftItem rose;
    rose.gift_Name = "玫瑰";
    rose.gift_Unit = "朵";
    rose.gift_Icon = "";
    catalogue["7"] = rose;
    GiftItem car;
    car.gift_Name = "跑车";
    car.gift_Unit = "辆";
    catalogue["9"] = car;
  }

  // Reads where the row is drawn in the middle of its movement; the tests use frame() for the
  // row's size.
  [[nodiscard]] double rowX() const { return view->rollingView()->presentedFrame().x(); }

  platform::TestMainLoop loop;
  KitReset kit;
  std::shared_ptr<QVRollingNewsView> view;
  std::shared_ptr<RecordingNewsDelegate> delegate = std::make_shared<RecordingNewsDelegate>();
  std::map<std::string, GiftItem> catalogue;
  std::vector<std::string> lookups;
};

TEST_F(RollingNewsTest, TheLayoutGivesTheRowItsPartsAndThePresentText) {
  EXPECT_EQ(view->presentLabel()->text(), "送给");
  EXPECT_TRUE(view->clipsToBounds());
  EXPECT_FALSE(view->isAnimating());
}

// The row goes from x = 320 to x = -width in 18 s. With a width of 200 it would stand at (320 -
// 200) / 2 = 60 after 9 s. The shown item stays in the queue until its pass ends, which is why the
// count is still 2 at 17.9 s.
TEST_F(RollingNewsTest, TwoItemsTheSecondPassStartsAtEighteenSeconds) {
  view->addMessageItem(news("101", "201", 3));
  view->addMessageItem(news("102", "202", 1, "9"));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_EQ(lookups, std::vector<std::string>{"7"});
  EXPECT_EQ(view->rollingTextString(), "送礼101(101)送给主播201(201)3朵玫瑰");
  EXPECT_TRUE(view->isAnimating());
  EXPECT_NEAR(rowX(), 320, 1e-6) << "enters from the right";
  const double width = view->rollingView()->frame().width();

  loop.advance(seconds(9));
  EXPECT_NEAR(rowX(), (320 - width) / 2, 1e-6) << "linear";
  loop.advance(seconds(8.9));
  EXPECT_EQ(view->giftNameLabel()->text(), "玫瑰");
  EXPECT_EQ(view->queuedCount(), 2u);

  // 9 + 8.9 + 0.1 makes the full 18 s. The next item needs its own catalogue answer, so the loop
  // must run until idle before its texts can be checked.
  loop.advance(seconds(0.1));
  loop.runUntilIdle();
  EXPECT_EQ(view->giftNameLabel()->text(), "跑车");
  EXPECT_EQ(view->giftNumberLabel()->text(), "1辆");
  EXPECT_EQ(view->queuedCount(), 1u);
  EXPECT_NEAR(rowX(), 320, 1e-6);
  EXPECT_THAT(delegate->calls, ElementsAre("noNews(1)", "didStop", "noNews(1)"));

  loop.advance(seconds(18));
  loop.runUntilIdle();
  EXPECT_EQ(view->queuedCount(), 0u) << "the end of the last item's pass empties the list";
  EXPECT_FALSE(view->isAnimating());
  EXPECT_THAT(delegate->calls, ElementsAre("noNews(1)", "didStop", "noNews(1)", "didStop"));

  // Once the list has run empty, adding an item is followed by a new start; the earlier start
  // belongs to the passes already finished.
  view->addMessageItem(news("103", "203", 2));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_TRUE(view->isAnimating()) << "idle until the next item";
}

// Each label starts 5 after the one before and is 5 wider than its text. If the icon ended at 20
// and the first text measured 30, that label would span 25 to 60 and the next would start at 65.
TEST_F(RollingNewsTest, TheRowIsLaidOutFiveApartByItsTexts) {
  view->addMessageItem(news("101", "201", 3));
  view->startAnimationText();
  loop.runUntilIdle();
  const ui::View* previous = view->giftIconView().get();
  for (const auto& label : {view->srcUserNameLabel(), view->presentLabel(), view->dstUserNameLabel(),
                            view->giftNumberLabel(), view->giftNameLabel()}) {
    // Must measure with the same limits as the view does: 20 is the row's height and 2000 leaves
    // the texts room to stay on one line.
    const auto text = ui::measureConstrained(label->text(), label->font(), {2000, 20}, label->lineBreakMode());
    EXPECT_DOUBLE_EQ(label->frame().x(), previous->frame().maxX() + 5) << label->text();
    EXPECT_DOUBLE_EQ(label->frame().width(), text.width + 5) << label->text();
    previous = label.get();
  }
  // The row ends exactly where the last label does; a wrong width would also shift the end point
  // of the pass.
  EXPECT_DOUBLE_EQ(view->rollingView()->frame().width(), view->giftNameLabel()->frame().maxX());
  EXPECT_DOUBLE_EQ(view->rollingView()->frame().height(), 20);
}

// The count is not part of the comparison: 3 and 5 of the same gift at the same time are one piece
// of news. A different time alone is enough to make a second entry.
TEST_F(RollingNewsTest, TheSameWorldGiftIsQueuedOnce) {
  view->addMessageItem(news("101", "201", 3));
  view->addMessageItem(news("101", "201", 5));  // same giver, receiver, gift and time
  EXPECT_EQ(view->queuedCount(), 1u);
  view->addMessageItem(news("101", "201", 3, "7", "12:01"));
  EXPECT_EQ(view->queuedCount(), 2u);
}

// Items 100 to 119 are added. The twentieth brings the list to 20, and then 101 to 110 go, leaving
// 100 and 111 to 119, which makes 10. The head is spared because it may be the item on screen.
TEST_F(RollingNewsTest, TheTwentiethItemDropsTheTenOldestWaiting) {
  for (int i = 0; i < 20; ++i) view->addMessageItem(news(std::to_string(100 + i), "201", 1));
  EXPECT_EQ(view->queuedCount(), 10u);
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_EQ(view->srcUserNameLabel()->text(), "送礼100(100)") << "the first item stays";
  loop.advance(seconds(18));
  loop.runUntilIdle();
  EXPECT_EQ(view->srcUserNameLabel()->text(), "送礼111(111)") << "then the 9 newest";
}

// The different times let both items into the queue, so the repeat is only caught when its
// finished text equals that of the pass before. It is reported with -1 and gets no didStop, as it
// never ran, and the third item starts without another call from outside.
TEST_F(RollingNewsTest, AnItemRepeatingThePreviousPassIsDroppedAndTheNextRuns) {
  view->addMessageItem(news("101", "201", 3, "7", "12:00"));
  view->addMessageItem(news("101", "201", 3, "7", "12:05"));  // another gift, the same words
  view->addMessageItem(news("102", "202", 1, "9"));
  view->startAnimationText();
  loop.runUntilIdle();
  loop.advance(seconds(18));
  loop.runUntilIdle();
  EXPECT_THAT(delegate->calls, ElementsAre("noNews(1)", "didStop", "noNews(-1)", "noNews(1)"));
  EXPECT_EQ(view->giftNameLabel()->text(), "跑车");
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->queuedCount(), 1u);
  loop.advance(seconds(18));
  loop.runUntilIdle();
  EXPECT_EQ(view->queuedCount(), 0u);
}

// The last text is remembered even after the list has run empty, so the repeat is still dropped.
// Dropping the only item must not leave the view marked as busy, or the item for 102 would never
// start.
TEST_F(RollingNewsTest, ARepeatedItemAloneLeavesTheStripReadyForTheNext) {
  view->addMessageItem(news("101", "201", 3, "7", "12:00"));
  view->startAnimationText();
  loop.runUntilIdle();
  loop.advance(seconds(18));
  view->addMessageItem(news("101", "201", 3, "7", "12:05"));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_EQ(view->queuedCount(), 0u);
  EXPECT_FALSE(view->isAnimating());
  view->addMessageItem(news("102", "202", 1, "9"));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(delegate->calls.back(), "noNews(1)");
}

// Several lookups are under way for the same head item. The first answer drops the repeat; a later
// one must notice that its item is gone, or it would remove 102 in its place.
TEST_F(RollingNewsTest, AnAnswerForAnItemAlreadyDroppedDropsNoOther) {
  view->addMessageItem(news("101", "201", 3, "7", "12:00"));
  view->startAnimationText();
  loop.runUntilIdle();
  loop.advance(seconds(18));  // the next start is asked at once...
  view->addMessageItem(news("101", "201", 3, "7", "12:05"));
  view->addMessageItem(news("102", "202", 1, "9"));
  view->addMessageItem(news("103", "203", 2, "9"));
  view->startAnimationText();  // ...and once more before the catalogue answers
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_EQ(view->srcUserNameLabel()->text(), "送礼102(102)");
  EXPECT_EQ(view->queuedCount(), 2u) << "the repeated item went, 102 shows, 103 waits";
}

// isAnimating turns false at once, while the movement runs on to its end at 5 + 13 = 18 s. That
// end still removes the shown item and reports didStop, but asks for no further one.
TEST_F(RollingNewsTest, StoppingDuringAPassLetsItFinishAndStartsNoOther) {
  view->addMessageItem(news("101", "201", 3));
  view->addMessageItem(news("102", "202", 1, "9"));
  view->startAnimationText();
  loop.runUntilIdle();
  loop.advance(seconds(5));
  view->stopAnimationText();
  EXPECT_FALSE(view->isAnimating());
  EXPECT_LT(rowX(), 320) << "the pass goes on";
  loop.advance(seconds(13));
  loop.runUntilIdle();
  EXPECT_EQ(view->queuedCount(), 1u);
  EXPECT_THAT(delegate->calls, ElementsAre("noNews(1)", "didStop"));
  // A stop is lasting: this start does not undo it, so the number of lookups stays at the single
  // one of the first pass.
  view->startAnimationText();
  view->addMessageItem(news("103", "203", 1));
  loop.runUntilIdle();
  EXPECT_EQ(lookups.size(), 1u) << "a stopped view queues but shows nothing";
}

// Status 2 starts to the left at -width and has reached 0 by half time. A status without a path,
// here 5, leaves the row at 0 and finishes without any clock time, so the queue is empty after the
// idle run.
TEST_F(RollingNewsTest, EachMoveStatusHasItsPath) {
  view->addMessageItem(news("101", "201", 3, "7", "a", 2));
  view->startAnimationText();
  loop.runUntilIdle();
  const double width = view->rollingView()->frame().width();
  EXPECT_NEAR(rowX(), -width, 1e-6);
  loop.advance(seconds(9));
  EXPECT_NEAR(rowX(), 0, 1e-6);
  loop.advance(seconds(9));
  loop.runUntilIdle();

  // Another giver makes another text; with the same one the item would be dropped as a repeat and
  // its path never tried.
  view->addMessageItem(news("102", "202", 3, "7", "b", 5));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_NEAR(rowX(), 0, 1e-6) << "no movement for other values";
  EXPECT_EQ(view->queuedCount(), 0u) << "and the pass ends at once";
}

// The lookup answers nullopt for "404". The count then stands without a unit and the name is
// empty, but the pass still runs, so an unknown gift does not hold up the queue.
TEST_F(RollingNewsTest, AGiftTheCatalogueDoesNotKnowShowsItsCountAlone) {
  view->addMessageItem(news("101", "201", 4, "404"));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_EQ(view->giftNumberLabel()->text(), "4");
  EXPECT_EQ(view->giftNameLabel()->text(), "");
  EXPECT_TRUE(view->isAnimating());
}

// The 17 comes from the item's sizeOfText, which is applied along with the named font.
TEST_F(RollingNewsTest, ANamedFontAndSizeGoToEveryLabel) {
  auto item = news("101", "201", 3);
  item.fontName = "Helvetica-Bold";
  view->addMessageItem(item);
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_DOUBLE_EQ(view->presentLabel()->font().pointSize(), 17);
  EXPECT_TRUE(view->giftNameLabel()->font().isBold());
}

// The item asks for size 17 here as well, yet the label stays at 12: without a font name the size
// is ignored.
TEST_F(RollingNewsTest, AnEmptyFontNameKeepsTheLabelsFont) {
  view->addMessageItem(news("101", "201", 3));
  view->startAnimationText();
  loop.runUntilIdle();
  EXPECT_DOUBLE_EQ(view->presentLabel()->font().pointSize(), 12);
}

}  // namespace
}  // namespace livetest
