// The gift animations on the virtual clock: the queue's order and its one all-done notice, the
// GIF player's places and key times, the puzzle's shapes, steps and endings, the prompt bar's
// flight and the icon flight.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "gifts/animation/AnimationPlayQueue.h"
#include "gifts/animation/GiftPromptBarView.h"
#include "gifts/animation/UserGiftIconFlightView.h"
#include "peers/Pictures.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "support/TestSupport.h"

namespace {

namespace ui = platform::ui;
using ::testing::ElementsAre;

// Type 0 goes to the GIF player, the other types used here to the puzzle player. The count picks
// the puzzle's shape; the flood test uses it as a serial number.
PlayItem item(int32_t type, std::string path, int32_t count = 0) {
  PlayItem i;
  i.aType = type;
  i.aPath = std::move(path);
  i.aCount = count;
  return i;
}

class RecordingRoom : public AnimationPlayManagerDelegate {
 public:
  int puzzlePlaysFinished = 0;
  // Despite its name this is called after GIF plays too. It comes between plays; when the last one
  // ends, the all-done notice is posted instead.
  void puzzlePlayFinished() override { ++puzzlePlaysFinished; }
};

class GiftAnimations : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  // Declared ahead of the views, so it exists before them and is destroyed after them.
  platform::TestMainLoop loop;
  std::shared_ptr<ui::View> room = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  std::shared_ptr<ui::View> videoArea = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 240});
  std::shared_ptr<RecordingRoom> delegate = std::make_shared<RecordingRoom>();
  int allDone = 0;
  // The callback writes to allDone through this. As the last member, the token is destroyed before
  // the counter and the loop.
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().observe(
      AllAnimationPlayCompletedNotification, nullptr, [this](const auto&) { ++allDone; });

  GiftAnimations() {
    platform::AppFolders::setSandboxRoot(dir.path());
    room->addSubview(videoArea);
  }
  // The main bundle is shared by the whole process, and one test points it at a folder of its own.
  // Restoring it here also works when that test stops halfway.
  ~GiftAnimations() override { platform::Bundle::mainBundle().setResourcePath(testsupport::sourceDir() / "resources"); }

  // A GIF of `delaysCs.size()` frames of w x h px, each shown for its delay.
  std::string gif(const std::string& name, int w, int h, const std::vector<int>& delaysCs) {
    // Delays are in hundredths of a second, the unit of the GIF format: {10, 20, 10} lasts 0.4 s.
    std::vector<std::string> frames;
    for (size_t i = 0; i < delaysCs.size(); ++i) {
      frames.push_back(peers::picturePixels(peers::PictureSpec{w, h, static_cast<int>(i)}));
    }
    const auto path = dir.path() / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone opens the path.
    std::ofstream(path, std::ios::binary) << peers::gifFromFrames(w, h, frames, delaysCs);
    return path.string();
  }
  std::string icon() {
    const auto path = dir.path() / "icon.png";
    // Written on the first call in a test; later calls hand back the same file.
    if (!std::filesystem::exists(path)) {
      std::ofstream(path, std::ios::binary) << peers::pngPicture(peers::PictureSpec{64, 64, 3});
    }
    return path.string();
  }
  std::shared_ptr<AnimationPlayQueue> queue() {
    auto q = AnimationPlayQueue::make(videoArea, room);
    q->setDelegate(delegate);
    return q;
  }
  // Moves the virtual clock only, so the tests can pass long plays without sleeping.
  void seconds(double s) { loop.advance(platform::seconds(s)); }
};

// ---- The queue -----------------------------------------------------------------------------

TEST_F(GiftAnimations, GifsPlayFirstInFirstOutAndOneNoticeFollowsTheLast) {
  auto q = queue();
  const auto a = gif("a.gif", 40, 40, {10, 10});  // 0.2 s of frames: a play of 0.8 s
  const auto b = gif("b.gif", 40, 40, {20});
  const auto c = gif("c.gif", 40, 40, {10});
  for (const auto& path : {a, b, c}) q->addAnimationWithItem(item(0, path));
  EXPECT_FALSE(q->isGifFinish());
  // A began to play as soon as it was added and no longer counts as waiting. New items go in at
  // the front and the next one to play is taken from the back.
  ASSERT_EQ(q->gifItems().size(), 2u);
  EXPECT_EQ(q->gifItems().back().aPath, b) << "B plays next";
  // A takes 0.2 s of frames plus 0.6 s for sliding in and out, so 0.85 s is just past its end and
  // B is already playing.
  seconds(0.85);  // A's end
  EXPECT_EQ(q->gifItems().size(), 1u);
  EXPECT_EQ(q->gifItems().back().aPath, c);
  EXPECT_EQ(delegate->puzzlePlaysFinished, 1);
  seconds(0.85);  // B's end
  EXPECT_TRUE(q->gifItems().empty());
  EXPECT_EQ(delegate->puzzlePlaysFinished, 2);
  EXPECT_EQ(allDone, 0);
  // The clock goes from 1.7 s to 2.45 s. C began near 1.6 s and needs 0.1 + 0.6 = 0.7 s, so it
  // ends within this step.
  seconds(0.75);  // C's end: the notice instead of another call
  EXPECT_EQ(delegate->puzzlePlaysFinished, 2);
  EXPECT_EQ(allDone, 1);
  EXPECT_FALSE(q->gifPalyView()->superview());
  EXPECT_FALSE(q->puzzlePlayView()->superview());
  // Nothing is left to play, so further time must not bring a second notice.
  seconds(5);
  EXPECT_EQ(allDone, 1);
}

TEST_F(GiftAnimations, AGifAndAPuzzlePlayTogetherAndOtherTypesAreAllPuzzles) {
  auto q = queue();
  q->addAnimationWithItem(item(0, gif("a.gif", 40, 40, {100})));  // 1.6 s
  q->addAnimationWithItem(item(5, icon(), 100));                  // no shape: 3 s
  EXPECT_FALSE(q->isGifFinish());
  EXPECT_FALSE(q->isPuzzleFinish());
  // At 2 s the GIF is over but the puzzle still has a second to go, and the notice has to wait for
  // both.
  seconds(2);
  EXPECT_TRUE(q->isGifFinish());
  EXPECT_EQ(allDone, 0);
  seconds(1.1);
  EXPECT_EQ(allDone, 1);
}

// A room sending gifts faster than they play: the first plays, and of the rest only the newest
// wait, in their order.
TEST_F(GiftAnimations, AFloodOfGiftsKeepsOnlyTheNewestWaiting) {
  auto q = queue();
  const auto path = icon();
  constexpr int kSent = 500;
  // The number sent along as the count identifies each item, so the test can tell which ones were
  // kept.
  for (int n = 1; n <= kSent; ++n) {
    q->addAnimationWithItem(item(1, path, n));
    q->addAnimationWithItem(item(0, path, n));
  }
  for (const auto& waiting : {q->puzzleItems(), q->gifItems()}) {
    ASSERT_EQ(waiting.size(), AnimationPlayQueue::kMaxWaitingPlays);
    // The back holds the oldest item kept. With a limit of 10, for instance, counts 491 to 500
    // would remain, 491 at the back and 500 at the front. Each kind of item has its own limit.
    EXPECT_EQ(waiting.back().aCount, kSent - static_cast<int>(AnimationPlayQueue::kMaxWaitingPlays) + 1);
    EXPECT_EQ(waiting.front().aCount, kSent);
  }
}

TEST_F(GiftAnimations, CancellingDropsWhatWaitsAndLetsThePlayingItemEnd) {
  auto q = queue();
  const auto a = gif("a.gif", 40, 40, {10});
  for (int i = 0; i < 3; ++i) q->addAnimationWithItem(item(0, a));
  q->cancelAllAnimation();
  EXPECT_TRUE(q->gifItems().empty());
  // Cancelling does not stop the GIF on screen: it plays out its 0.1 + 0.6 = 0.7 s, and the notice
  // still follows.
  EXPECT_FALSE(q->isGifFinish());
  seconds(0.75);
  EXPECT_TRUE(q->isGifFinish());
  EXPECT_EQ(allDone, 1);
}

TEST_F(GiftAnimations, APlayThatCannotRunEndsAtOnceSoTheQueueGoesOn) {
  auto q = queue();
  std::ofstream(dir.path() / "broken.gif") << "GIF89a but nothing after";
  for (const std::string& path :
       {std::string("/no/such.gif"), (dir.path() / "broken.gif").string(), gif("still.gif", 40, 40, {0, 0})}) {
    q->addAnimationWithItem(item(0, path));
  }
  loop.runUntilIdle();
  // A millisecond is far shorter than the 0.6 s that the slides of a single play would take, so
  // none of the three can have been played.
  seconds(0.001);
  EXPECT_EQ(allDone, 1) << "an unreadable file, a broken one and delays adding up to 0 play nothing";
}

TEST_F(GiftAnimations, ANewPromptBarCutsOffTheOneStillFlying) {
  auto q = queue();
  auto first = GiftPromptBarView::loadFromLayout();
  auto second = GiftPromptBarView::loadFromLayout();
  ASSERT_TRUE(first && second);
  q->createRootContainerView(room, first, {160, 98}, {160, 38});
  // Kept by the test, because the next call puts another container in its place and this one must
  // be checked after that.
  const auto firstContainer = q->promptBarPlayView();
  ASSERT_TRUE(firstContainer->superview());
  // The flight lasts three seconds, so the first bar is still in the air when the second arrives.
  seconds(1);
  q->createRootContainerView(room, second, {160, 98}, {160, 38});
  EXPECT_FALSE(firstContainer->superview());
  EXPECT_EQ(second->frame(), (ui::Rect{0, 0, 280, 36})) << "the content fills its container";
  EXPECT_EQ(q->promptBarPlayView()->frame().size, (ui::Size{280, 36}));
}

// ---- The GIF player ------------------------------------------------------------------------

TEST_F(GiftAnimations, AGifSlidesInPlaysAtItsDelaysAndSlidesOut) {
  auto player = std::make_shared<GifPalyView>(room->bounds());
  room->addSubview(player);
  struct Done : GifPalyCompletedDelegate {
    int calls = 0;
    void gifPalyCompleteDelegate() override { ++calls; }
  };
  auto done = std::make_shared<Done>();
  player->setDelegate(done);
  player->playGifAnimationWithPath(gif("a.gif", 200, 100, {10, 20, 10}));
  EXPECT_DOUBLE_EQ(player->totalTime(), 0.4);
  // The picture keeps its proportions, 200 x 100 becoming 160 x 80, and is centred: (320 - 160) /
  // 2 = 80. It starts one room width further right, at 80 + 320 = 400.
  EXPECT_EQ(player->frame(), (ui::Rect{80, 270, 160, 80}));  // the model: where it slides to
  EXPECT_EQ(player->presentedFrame(), (ui::Rect{400, 270, 160, 80}));
  // The slide in takes 0.3 s; the frames start only after it.
  seconds(0.3);
  EXPECT_DOUBLE_EQ(player->presentedFrame().x(), 80);
  loop.runUntilIdle();
  const auto frames = std::dynamic_pointer_cast<ui::KeyframeAnimation>(player->animationForKey("gifAnimation"));
  ASSERT_TRUE(frames);
  EXPECT_DOUBLE_EQ(frames->duration, 0.4);
  ASSERT_EQ(frames->keyTimes.size(), 3u);
  // Each key time is the sum of the delays so far over the total, the moment its frame ends: 0.1 /
  // 0.4 = 0.25, 0.3 / 0.4 = 0.75 and 0.4 / 0.4 = 1. Comparing as floats ignores rounding in the
  // last digits of the doubles.
  EXPECT_FLOAT_EQ(static_cast<float>(frames->keyTimes[0]), 0.25F);
  EXPECT_FLOAT_EQ(static_cast<float>(frames->keyTimes[1]), 0.75F);
  EXPECT_FLOAT_EQ(static_cast<float>(frames->keyTimes[2]), 1.0F);
  seconds(0.4);
  loop.runUntilIdle();
  // The model frame jumps to the end of the slide out, one room width to the left: 80 - 320 =
  // -240. The slide itself is still to be shown, so the delegate has not been called.
  EXPECT_EQ(player->frame().x(), -240);
  EXPECT_EQ(done->calls, 0);
  // The clock reaches 0.99 s, just short of 0.4 + 0.6 = 1 s; the next step passes it.
  seconds(0.29);
  EXPECT_EQ(done->calls, 0);
  seconds(0.02);  // total + 0.6 s
  EXPECT_EQ(done->calls, 1);
}

// ---- The puzzle player -----------------------------------------------------------------------

TEST_F(GiftAnimations, CountsPickTheirShapesAndTheSteps) {
  for (const int c : {33, 66, 99}) EXPECT_EQ(PuzzlePlayView::shapeNameForCount(c), "x99");
  EXPECT_EQ(PuzzlePlayView::shapeNameForCount(1314), "x1314");
  EXPECT_EQ(PuzzlePlayView::shapeNameForCount(100), std::nullopt);
  // The delay grows with the number of points, 0.006 s for each: 100 x 0.006 = 0.6.
  EXPECT_FLOAT_EQ(static_cast<float>(PuzzlePlayView::removalDelayFor(100)), 0.6F);
  // Shapes for larger counts use shorter steps, which keeps the runs with many points from growing
  // in proportion.
  EXPECT_DOUBLE_EQ(PuzzlePlayView::starStepFor("x9999"), 0.01);
  EXPECT_DOUBLE_EQ(PuzzlePlayView::starStepFor("x999"), 0.015);
  EXPECT_DOUBLE_EQ(PuzzlePlayView::starStepFor("x521"), 0.03);
  EXPECT_DOUBLE_EQ(PuzzlePlayView::giftStepFor("x99"), 0.08);
  // Every count's shape is in the package, inside the video area.
  for (const int c : {99, 188, 521, 999, 1314, 6666, 9999}) {
    const auto file = platform::Bundle::mainBundle().pathForResource(
        "QVAnimationXML.bundle/" + *PuzzlePlayView::shapeNameForCount(c), "xml");
    ASSERT_TRUE(file) << c;
    GiftXMLPaserHelper reader;
    ASSERT_TRUE(reader.paseXMLFileWithPath(file->string())) << c;
    EXPECT_GE(reader.modellingPointsData().size(), 10u) << c;
    for (const auto& p : reader.modellingPointsData()) {
      // The video area is 320 x 240 pt, so every point keeps a margin of 10 pt, leaving room for
      // the pictures centred on it.
      EXPECT_TRUE(p.point.x >= 10 && p.point.x <= 310 && p.point.y >= 10 && p.point.y <= 230) << c;
    }
  }
}

TEST_F(GiftAnimations, TheShapeReaderTakesOnlyPointsAndTheirOffsets) {
  GiftXMLPaserHelper reader;
  ASSERT_TRUE(reader.paseXML(R"(<?xml version="1.0"?>
    <shape><point x="5" y="6"/><Points leftWidth="1000" topHeight="1000"/>
      <points leftWidth="10" topHeight="-20"><label>text</label><point x="1.5" y="2"/><point x="a"/></points>
    </shape>)"));
  std::vector<std::pair<double, double>> points;
  for (const auto& p : reader.modellingPointsData()) points.emplace_back(p.point.x, p.point.y);
  // The left offset is added and the top offset subtracted: 10 + 1.5 = 11.5 and 2 - (-20) = 22. An
  // unreadable or missing coordinate counts as 0, which gives (10, 20). The capitalized Points is
  // ignored, so the first point keeps its own values.
  EXPECT_THAT(points, ElementsAre(std::pair{5.0, 6.0}, std::pair{11.5, 22.0}, std::pair{10.0, 20.0}));
  EXPECT_FALSE(reader.paseXML("<shape><point x='1' y='2'></shape>")) << "not well-formed";
  // This passes if the reader refuses the document, and also if it accepts it but yields no point
  // or an x of 0. The points are looked at only after a successful parse.
  EXPECT_FALSE(reader.paseXML(R"(<!DOCTYPE s [<!ENTITY e SYSTEM "file:///etc/passwd">]><s><point x="&e;"/></s>)") &&
               !reader.modellingPointsData().empty() && reader.modellingPointsData()[0].point.x != 0);
}

TEST_F(GiftAnimations, ACountWithoutAShapeFadesItsEmptyStageForThreeSeconds) {
  auto q = queue();
  q->addAnimationWithItem(item(1, icon(), 100));
  ASSERT_TRUE(q->puzzlePlayView()->puzzleView());
  // The stage is there although no shape exists for 100, and it stays without stars or gifts for
  // the whole play.
  EXPECT_TRUE(q->puzzlePlayView()->puzzleView()->subviews().empty());
  // 2.99 s and then 3.01 s close in on the end at 3 s from both sides.
  seconds(2.99);
  EXPECT_EQ(allDone, 0);
  seconds(0.02);
  EXPECT_EQ(allDone, 1);
}

TEST_F(GiftAnimations, AMissingEmptyOrBrokenShapeFileEndsThePlayAtOnce) {
  const auto resources = dir.path() / "resources";
  std::filesystem::create_directories(resources / "QVAnimationXML.bundle");
  // Well-formed but without points. The next file is cut off in the middle of a tag, and x99.xml
  // is not written at all, so the three counts below meet three different failures.
  std::ofstream(resources / "QVAnimationXML.bundle/x188.xml") << "<shape/>";
  std::ofstream(resources / "QVAnimationXML.bundle/x521.xml") << "<shape><point x='1'";
  platform::Bundle::mainBundle().setResourcePath(resources);
  auto q = queue();
  for (const int count : {99, 188, 521}) q->addAnimationWithItem(item(1, icon(), count));
  loop.runUntilIdle();
  seconds(0.001);
  EXPECT_EQ(allDone, 1);
}

TEST_F(GiftAnimations, StarsTurnIntoGiftsAndTheLongestShapeEndsWithItsFourCharacters) {
  auto player = std::make_shared<PuzzlePlayView>(videoArea->bounds());
  videoArea->addSubview(player);
  struct Done : PuzzlePlayCompletedDelegate {
    int calls = 0;
    void puzzlePlayCompletedDelegate() override { ++calls; }
  };
  auto done = std::make_shared<Done>();
  player->setDelegate(done);
  player->playPuzzleAnimationWithPath(icon(), 9999);
  const auto& points = player->puzzleGiftPointsData();
  const int n = static_cast<int>(points.size());
  // The checks of the tail below reach back to index n - 5, so there must be more points than
  // that.
  ASSERT_GT(n, 5);
  // The player lets go of its stage at the end; this reference allows checking afterwards that the
  // stage has also left its parent.
  const auto stage = player->puzzleView();
  loop.runUntilIdle();
  // The first star, 15 pt around the first point, grows to 30 pt in one star step.
  const auto first = stage->viewWithTag(PuzzlePlayView::kStarTagBase);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->presentedFrame().size, (ui::Size{15, 15}));
  // One star step for the shape x9999 is 0.01 s.
  seconds(0.01);
  EXPECT_EQ(first->presentedFrame().size, (ui::Size{30, 30}));
  // Until the stage starts to fade, every point has shown its picture.
  std::vector<std::shared_ptr<ui::View>> gifts;
  // The model's alpha becomes 0 as soon as the fade begins, so the loop stops here with all the
  // pictures still on the stage. The 30 s are only an upper bound.
  ASSERT_TRUE(loop.advanceUntil([&] { return stage->alpha() == 0; }, platform::seconds(30)));
  for (const auto& v : stage->subviews()) gifts.push_back(v);
  ASSERT_EQ(static_cast<int>(gifts.size()), n) << "no star is left, one picture per point";
  // The tail: the gift's own picture, then 天 长 地 久, each 30 x 40 pt at its point, in order.
  EXPECT_EQ(gifts[n - 5]->bounds().size, (ui::Size{15, 15}));
  // k counts from the end: k = 4 is 天 at point n - 4, and k = 1 is 久 at the last point, n - 1.
  for (int k = 4; k >= 1; --k) {
    const auto& v = gifts[n - k];
    EXPECT_EQ(v->bounds().size, (ui::Size{30, 40}));
    EXPECT_EQ(v->center(), points[n - k].point);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(v)->image()) << "the character's picture is packaged";
  }
  EXPECT_EQ(done->calls, 0);
  // The fade takes 3 s, and the player reports its end only after that.
  seconds(3.01);
  EXPECT_EQ(done->calls, 1);
  EXPECT_FALSE(stage->superview());
  EXPECT_FALSE(player->puzzleView());
}

TEST_F(GiftAnimations, ForeverClosesTheNineHundredNinetyNineShape) {
  auto player = std::make_shared<PuzzlePlayView>(videoArea->bounds());
  videoArea->addSubview(player);
  player->playPuzzleAnimationWithPath(icon(), 999);
  const auto stage = player->puzzleView();
  // Taken while the play is running, to compare with the number of pictures on the stage at the
  // end.
  const size_t n = player->puzzleGiftPointsData().size();
  // E = n x 0.006 s after its own star, each gift shows: the run takes n stars of 2 I each.
  ASSERT_TRUE(loop.advanceUntil([&] { return stage->alpha() == 0; }, platform::seconds(30)));
  ASSERT_EQ(stage->subviews().size(), n);
  // The last point's picture is "Forever" (it has no star, so it shows before the one before it).
  const auto& last = player->puzzleGiftPointsData().back().point;
  // The search goes by place, because the order of the subviews does not put this picture last.
  // Begin and end come from separate calls, so subviews() has to return a reference to one
  // container.
  const auto forever = std::find_if(stage->subviews().begin(), stage->subviews().end(),
                                    [&](const auto& v) { return v->center() == last; });
  ASSERT_NE(forever, stage->subviews().end());
  EXPECT_EQ((*forever)->bounds().size, (ui::Size{59, 31}));
}

// ---- The prompt bar and the icon flight -------------------------------------------------------

TEST_F(GiftAnimations, APromptBarIsFilledEvenWithoutItsIconAndFliesForThreeSeconds) {
  auto bar = GiftPromptBarView::loadFromLayout();
  ASSERT_TRUE(bar);
  bool completed = false;
  // No picture comes from this file URL, but the bar must still complete, with name and count
  // filled in.
  bar->playPromptAnimationWithSrcUserName("张三", 99, "file:///etc/passwd", [&](bool ok) { completed = ok; });
  EXPECT_FALSE(completed) << "filled on a later turn";
  loop.runUntilIdle();
  ASSERT_TRUE(completed);
  EXPECT_EQ(bar->srcUserNameLabel()->text(), "张三");
  EXPECT_TRUE(bar->giftCountImageView()->image()) << "live_gift_count_99.png";
  EXPECT_FALSE(bar->giftIconImageView()->image());
  // This form takes the picture itself and fills the bar at once, without a turn of the loop.
  // Filling again has to clear the count picture left from 99, or the bar would show the wrong
  // number.
  bar->playPromptAnimationWithSrcUserName("李四", 7, ui::ImageRef{});
  EXPECT_FALSE(bar->giftCountImageView()->image()) << "no picture for a count without one";

  auto q = queue();
  q->createRootContainerView(room, bar, {160, 98}, {160, 38});
  const auto container = q->promptBarPlayView();
  // The model's alpha stays 0 and only the animation makes the bar visible, so it is hidden again
  // as soon as the animation is over.
  EXPECT_EQ(container->alpha(), 0) << "invisible outside its flight";
  EXPECT_EQ(container->presentedCenter(), (ui::Point{160, 98}));
  // After 0.75 s the bar has risen from y 98 to its resting place at y 38.
  seconds(0.75);
  EXPECT_EQ(container->presentedCenter(), (ui::Point{160, 38}));
  EXPECT_DOUBLE_EQ(container->presentedAlpha(), 1);
  seconds(1.7);  // 2.45 s
  EXPECT_DOUBLE_EQ(container->presentedAlpha(), 1);
  // The fade runs from 2.5 s to 3 s, so at 2.75 s half of it is done.
  seconds(0.3);  // 2.75 s: half faded
  EXPECT_NEAR(container->presentedAlpha(), 0.5, 1e-6);
  EXPECT_TRUE(container->superview());
  // The clock reaches 3.01 s, just past the flight, and the container has taken itself out of the
  // room.
  seconds(0.26);
  EXPECT_FALSE(container->superview());
}

TEST_F(GiftAnimations, AnUnreachableIconStillCompletesTheBar) {
  auto bar = GiftPromptBarView::loadFromLayout();
  ASSERT_TRUE(bar);
  bool completed = false;
  // Port 1 on the local machine normally has no listener, so the download fails without any
  // network.
  const std::string url = "http://127.0.0.1:" + std::to_string(1) + "/icon.png";
  bar->playPromptAnimationWithSrcUserName("张三", 33, url, [&](bool ok) { completed = ok; });
  // Waits one second longer than the bar waits for its icon, so completion through the bar's own
  // timeout is also in time.
  ASSERT_TRUE(loop.advanceUntil([&] { return completed; }, platform::seconds(GiftPromptBarView::kIconWaitSeconds + 1)));
  EXPECT_FALSE(bar->giftIconImageView()->image());
}

TEST_F(GiftAnimations, TheOwnGiftsIconRisesFromAboveThePanelAndBursts) {
  auto overlay = std::make_shared<UserGiftIconFlightView>(ui::Rect{0, 0, 320, 568});
  int landed = 0;
  overlay->playAnimationWithGiftIconPath(icon(), [&] { ++landed; });
  ASSERT_EQ(overlay->subviews().size(), 1u);
  const auto flying = overlay->subviews().front();
  // The icon starts in the middle, 320 / 2 = 160, and 120 pt above the lower edge: 568 - 120 =
  // 448.
  EXPECT_EQ(flying->center(), (ui::Point{160, 448}));
  EXPECT_EQ(flying->bounds().size, (ui::Size{35, 35}));
  EXPECT_DOUBLE_EQ(flying->presentedAlpha(), 0);
  // The flight has three phases of a second each: the icon appears in place, rises to y 130, then
  // bursts while it fades out.
  seconds(1);
  EXPECT_DOUBLE_EQ(flying->presentedAlpha(), 1);
  // Lets the end of one phase start the next at this same moment, before the clock moves on.
  loop.runUntilIdle();
  seconds(1);
  EXPECT_EQ(flying->presentedCenter(), (ui::Point{160, 130}));
  loop.runUntilIdle();
  EXPECT_EQ(landed, 0);
  seconds(1);
  loop.runUntilIdle();
  EXPECT_EQ(landed, 1);
  EXPECT_DOUBLE_EQ(flying->presentedAlpha(), 0);
  // A missing file flies an empty icon and still lands.
  overlay->playAnimationWithGiftIconPath((dir.path() / "missing.png").string(), [&] { ++landed; });
  // All three phases pass in a single step here, so each must start the next without help from the
  // test.
  seconds(3.01);
  loop.runUntilIdle();
  EXPECT_EQ(landed, 2);
}

// Prompt bars hold nothing alive past their use: bars that played and flew go with their views
// once the room lets go of them, and bars still waiting for their icons go when the main loop
// ends (as when a signal ends a run in the middle of a room).
TEST(GiftPromptBarLifetime, BarsThatFlewAndBarsStillWaitingWhenTheLoopEndsAreFreed) {
  testsupport::TempDir dir;
  platform::AppFolders::setSandboxRoot(dir.path());
  // Each bar with the views its layout made.
  std::vector<std::weak_ptr<ui::View>> flown;
  // Weak pointers, so that watching a view does not keep it alive.
  std::vector<std::weak_ptr<ui::View>> waiting;
  const auto watch = [](const std::shared_ptr<GiftPromptBarView>& bar, std::vector<std::weak_ptr<ui::View>>& into) {
    into.push_back(bar);
    for (const auto& view : bar->subviews()) into.push_back(view);
  };
  {
    // Lives in this inner block so that it is destroyed before the last check, which looks at the
    // waiting bars once the loop is gone.
    platform::TestMainLoop loop;
    auto room = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
    auto videoArea = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 240});
    room->addSubview(videoArea);
    auto queue = AnimationPlayQueue::make(videoArea, room);
    // As the room plays them: each bar is flown once it is filled, and the room keeps only the newest.
    int completed = 0;
    for (int n = 0; n < 3; ++n) {
      auto bar = GiftPromptBarView::loadFromLayout();
      ASSERT_TRUE(bar);
      watch(bar, flown);
      // The callback holds the bar only weakly. With a shared pointer, a bar that keeps its
      // callback would keep itself alive.
      bar->playPromptAnimationWithSrcUserName(
          "张三", 99, "", [&completed, &queue, &room, weak = std::weak_ptr<GiftPromptBarView>(bar)](bool) {
            ++completed;
            if (const auto filled = weak.lock()) queue->createRootContainerView(room, filled, {160, 98}, {160, 38});
          });
      loop.runUntilIdle();
      // A tenth of a second past the flight, so the container has left the room before the next
      // bar is made.
      loop.advance(platform::seconds(PromptBarPlayView::kFlightSeconds + 0.1));
    }
    EXPECT_EQ(completed, 3);
    // The queue still refers to the newest container, so it has to go before the check. The room
    // stays, which shows that it holds none of the bars either.
    queue.reset();
    for (const auto& view : flown) EXPECT_TRUE(view.expired()) << "a bar that flew is still alive";

    for (int n = 0; n < 3; ++n) {
      auto bar = GiftPromptBarView::loadFromLayout();
      ASSERT_TRUE(bar);
      watch(bar, waiting);
      bar->playPromptAnimationWithSrcUserName("李四", 7, "http://127.0.0.1:1/icon" + std::to_string(n) + ".png",
                                              [](bool) {});
    }
    // The local pointers ended with the loop above, so these bars live only through their pending
    // work.
    for (const auto& view : waiting) EXPECT_FALSE(view.expired()) << "a bar waiting for its icon is kept for it";
  }
  // Nothing was fetched or timed out for these bars; the end of the loop alone had to release what
  // was holding them.
  for (const auto& view : waiting) EXPECT_TRUE(view.expired()) << "a waiting bar outlived the loop";
}

}  // namespace
