/*
 * Tests the lottery board at three levels: the cursor's step schedule by itself, the whole board
 * with a fake service and recorded sounds, and the choice of a fallback cell. A run is prepared,
 * makes its first step and is then checked repeatedly; a check either moves the cursor or reports
 * a stop, depending on the reply received so far. The board drives such a run with timers, so its
 * tests let the reply in first and then advance the loop clock until the delegate hears of a win
 * or a failure. Cells count from 0 but these prize ids from 1, so award "8" ends on cell 7.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "activities/lottery/DrawPrizeView.h"
#include "activities/lottery/LuckyDrawManager.h"
#include "activities/lottery/PrizeCursorRun.h"
#include "platform/RunLoop.h"
#include "platform/ui/sound/SoundOutput.h"
#include "screens/CommandAlertView.h"

using nlohmann::ordered_json;

namespace {

// ---- The schedule -------------------------------------------------------------------------------

// The step times of a run whose reply (success on `stop`, or a failure) came before its first
// step, until it ends; `outcome` tells how it ended.
std::vector<float> stepTimes(PrizeCursorRun& run, bool success, int32_t stop, PrizeCursorRun::Check* outcome) {
  // With the reply in before the first step, the stop depends on the schedule alone and not on
  // when the service answers.
  run.prepare();
  run.replyArrived(success, stop);
  // step() gives the first time; after that each check that moves sets a new one, read through
  // stepTime(). The check that stops adds none, so the size of the result is the number of steps.
  std::vector<float> times{run.step()};
  // Bounds the loop, so that a run which misses its stop condition fails the test instead of
  // hanging it.
  for (int guard = 0; guard < 1000; ++guard) {
    const auto check = run.check();
    if (check != PrizeCursorRun::Check::kMoved) {
      *outcome = check;
      return times;
    }
    times.push_back(run.stepTime());
  }
  ADD_FAILURE() << "the run never ended";
  return times;
}

TEST(PrizeCursorRun, TheStepsStartFastKeepTheirSpeedThenSlowDownByEightHundredths) {
  // The first cell, one in the middle and the last cell of the 13.
  for (const int32_t stop : {0, 5, 12}) {
    PrizeCursorRun run(13);
    PrizeCursorRun::Check outcome{};
    const auto times = stepTimes(run, true, stop, &outcome);
    ASSERT_GT(times.size(), 8U);
    EXPECT_FLOAT_EQ(times[0], 0.2F);
    EXPECT_FLOAT_EQ(times[1], 0.2F);
    EXPECT_FLOAT_EQ(times[2], 0.2F);
    // From the fourth step 0.12 s, while the slow stage counts from the start cell (1) up to
    // stop + 37: steps 5 ... (stop + 36 + 4) keep it.
    const size_t constantEnd = static_cast<size_t>(stop) + 36 + 4;
    // Indices count from 0, so times[i] is step i + 1. With stop 5, constantEnd is 45 and times[3]
    // to times[44] are the 0.12 s steps, 42 of them.
    for (size_t i = 3; i < constantEnd && i < times.size(); ++i) {
      EXPECT_NEAR(times[i], 0.12, 1e-6) << "step " << i + 1 << " stop " << stop;
    }
    // Each slowing step adds 0.08 s to the 0.12 s before it. With stop 5, times[49] is the first
    // at 0.52 s and belongs to cell (1 + 49) % 13 = 11, so seven more moves bring the cursor to 5.
    const double expected[] = {0.20, 0.28, 0.36, 0.44, 0.52};
    // The second condition keeps the comparison inside the recorded times.
    for (size_t k = 0; k < std::size(expected) && constantEnd + k < times.size(); ++k) {
      EXPECT_NEAR(times[constantEnd + k], expected[k], 1e-5) << "slowing step " << k << " stop " << stop;
    }
    EXPECT_EQ(outcome, PrizeCursorRun::Check::kStopOnPrize);
    EXPECT_EQ(run.count(), stop);
    EXPECT_GT(run.stepTime(), 0.5F) << "the first possible stop follows a step of 0.52 s or more";
    EXPECT_EQ(run.startCount(), stop) << "the next run starts where this one stopped";
  }
}

// Two conditions must hold together: a step time above 0.5 s and the cursor on the prize. Passing
// the cell earlier at a faster pace must not end the run.
TEST(PrizeCursorRun, ItStopsAtTheFirstCheckAboveHalfASecondOnTheNamedCell) {
  PrizeCursorRun run(13);
  run.prepare();
  run.replyArrived(true, 9);
  run.step();
  int checksAboveHalf = 0;
  PrizeCursorRun::Check check{};
  do {
    // Worked out before check(), because the check itself changes the count and the step time it
    // decides on.
    const bool wouldStop = run.stepTime() > 0.5F && run.count() == 9;
    check = run.check();
    EXPECT_EQ(check == PrizeCursorRun::Check::kStopOnPrize, wouldStop);
    if (run.stepTime() > 0.5F) ++checksAboveHalf;
  } while (check == PrizeCursorRun::Check::kMoved);
  // 13 cells make one round; one more is allowed because the stopping check is counted too, the
  // step time still being above half a second.
  EXPECT_LE(checksAboveHalf, 14) << "the slow cursor reaches the cell within one round";
}

// A failed run names no cell, so it ends by its slow counter instead, which begins at the start
// cell. The failure has no effect until the counter has passed 32, and ends the run at the next
// check if it comes later.
TEST(PrizeCursorRun, AFailedReplyStopsOnceTheSlowCounterPassesThirtyTwo) {
  struct Case {
    int32_t start;
    int replyAfterSteps;  // the failure arrives after this many steps
    int stopAfterSteps;
  };
  // From cell 1: 4 fast steps, then 32 slow ones bring the counter from 1 to 33.
  const Case cases[] = {{1, 0, 36}, {1, 20, 36}, {1, 40, 40}, {7, 0, 30}};
  // Starting from cell 7 the counter needs only 33 - 7 = 26 slow steps, which with the 4 fast ones
  // makes 30. A failure after 20 steps still waits for step 36; one after 40 steps stops right
  // there.
  for (const auto& c : cases) {
    PrizeCursorRun run(13);
    run.setStartCount(c.start);
    run.prepare();
    // A reply after 0 steps has to be delivered here, since the loop below begins counting at 1.
    if (c.replyAfterSteps == 0) run.replyArrived(false, 0);
    run.step();
    int steps = 1;
    for (;;) {
      // Delivered before the check of the same step, so that check already knows of the failure.
      if (steps == c.replyAfterSteps) run.replyArrived(false, 0);
      const auto check = run.check();
      if (check == PrizeCursorRun::Check::kStopOnFailure) break;
      ASSERT_EQ(check, PrizeCursorRun::Check::kMoved);
      ++steps;
      ASSERT_LT(steps, 200);
    }
    EXPECT_EQ(steps, c.stopAfterSteps) << "start " << c.start << " reply after " << c.replyAfterSteps;
    // Only a win moves the start cell; the next run after a failure begins where this one did.
    EXPECT_EQ(run.startCount(), c.start) << "a failed run leaves the start cell";
  }
}

// No reply arrives here, so the checks can only move the cursor. The first step stays on the start
// cell 11; the moves then go to 12 and, past the last of 13 cells, to 0.
TEST(PrizeCursorRun, TheCursorWrapsAfterTheLastCell) {
  PrizeCursorRun run(13);
  run.setStartCount(11);
  run.prepare();
  run.step();
  EXPECT_EQ(run.count(), 11);
  ASSERT_EQ(run.check(), PrizeCursorRun::Check::kMoved);
  EXPECT_EQ(run.count(), 12);
  ASSERT_EQ(run.check(), PrizeCursorRun::Check::kMoved);
  EXPECT_EQ(run.count(), 0);
}

// ---- The board ----------------------------------------------------------------------------------

class RecordingBoardDelegate : public DrawPrizeViewDelegate {
 public:
  // Holds the callbacks in the order they came, so one comparison checks both which were made and
  // their sequence. The login entry has the button index joined to it, as in "login1".
  std::vector<std::string> calls;
  // Empty until a win is reported, which tells a missing callback from a prize with empty fields.
  std::optional<LuckyDrawGiftItem> won;
  void showWinPrizeAnimateWithItem(const LuckyDrawGiftItem& item) override {
    calls.push_back("showWin");
    won = item;
  }
  void closeSlideGerture() override { calls.push_back("closeSlide"); }
  void drawPrizeAnimateAccomplish() override { calls.push_back("accomplish"); }
  void remindUserLoginWithClickIndex(int64_t index) override { calls.push_back("login" + std::to_string(index)); }
  void remindUserRechargeRedDiamond() override { calls.push_back("redDiamond"); }
  void receiveDetailsBtnClick() override { calls.push_back("rules"); }
  void requestBaseDataAfterFailed() override { calls.push_back("initAgain"); }
  void drawPrizeFailed() override { calls.push_back("failed"); }
};

// Member order counts: `soundScope` is built from `sounds` and so has to follow it, and `env`
// comes first so that it outlives the manager and the board.
struct PrizeBoardTest : ::testing::Test {
  ActivityTestEnvironment env;
  std::shared_ptr<platform::ui::SoundRecorder> sounds = std::make_shared<platform::ui::SoundRecorder>();
  platform::ui::ScopedSoundOutput soundScope{sounds};
  std::shared_ptr<LuckyDrawManager> manager = LuckyDrawManager::make();
  std::shared_ptr<RecordingBoardDelegate> delegate = std::make_shared<RecordingBoardDelegate>();
  std::shared_ptr<DrawPrizeView> board;

  PrizeBoardTest() {
    platform::ui::SystemSounds::shared().reset();
    UserManager::shareUserManager().setIsLogin(true);
  }
  ~PrizeBoardTest() override {
    // The window shares ownership of the board, so it must be taken out there before dropping the
    // pointer can free it. This happens while the sound scope is still in place, as members go
    // after the destructor's body.
    if (board) board->removeFromSuperview();
    board = nullptr;
    platform::ui::SystemSounds::shared().reset();
  }
  // Puts a new board into the window with cells, login state and user kind set before placePrize.
  // Callers making a second board take the old one out of the window first. A failed ASSERT in
  // here leaves only this helper, not the test.
  void makeBoard(const std::vector<LuckyDrawGiftItem>& cells, const std::string& eggs, bool redDiamond = false) {
    board = DrawPrizeView::loadFromLayout(manager);
    ASSERT_TRUE(board);
    board->setDelegate(delegate);
    board->setLotteryPrizeInfoArray(cells);
    board->setUserLoginState(UserManager::shareUserManager().isLogin());
    board->setIsRedDiamondUser(redDiamond);
    board->placePrize();
    board->initLightData();
    board->setUserEggsNumber(eggs);
    env.window->addSubview(board);
  }
  // `award` is the id of the prize won, `eggs` the count left after the draw, and `name` is used
  // when no cell of the board carries that id.
  void answerDraw(const std::string& award, const std::string& eggs, const std::string& name = "") {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(
        "0", "", ordered_json{{"award", award}, {"egg", eggs}, {"prize_name", name}}.dump());
    env.service.setReply("/lottery/getlotteryhit.do", reply);
  }
  // A failure at the HTTP level, with no envelope to read, unlike a refusal that carries a result
  // code.
  void failDraw() {
    peers::HttpServicePeer::Reply reply;
    reply.status = 500;
    reply.body = "";
    env.service.setReply("/lottery/getlotteryhit.do", reply);
  }
  size_t drawRequests() const { return env.service.requestCount("/lottery/getlotteryhit.do"); }
  // Starts a draw and lets its reply in before the first step is over.
  void draw() {
    // The request count is compared with its value before the start, so a reply from an earlier
    // draw on the same board cannot satisfy the wait.
    const size_t before = drawRequests();
    board->startAnimate();
    ASSERT_TRUE(env.waitFor([&] { return drawRequests() > before && board->run().isRequestComplete(); }));
  }
  // Runs the clock until the win is shown (or the draw failed).
  void finish() {
    // Advances loop time, not real time. The last callback decides, because "closeSlide" and
    // "accomplish" come earlier in the same draw; 120 s is the limit for a draw that does not end.
    EXPECT_TRUE(env.loop.advanceUntil(
        [&] {
          return !delegate->calls.empty() &&
                 (delegate->calls.back() == "showWin" || delegate->calls.back() == "failed");
        },
        platform::seconds(120)));
    env.loop.runUntilIdle();
  }
  std::shared_ptr<CommandAlertView> shownAlert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v); alert && alert->isVisible()) return alert;
    }
    return nullptr;
  }
  // Counts starts only, so the recorder's other kinds of event for the same file do not raise the
  // number.
  size_t played(const std::string& file) const {
    size_t n = 0;
    for (const auto& e : sounds->events()) {
      if (e.kind == platform::ui::SoundRecorder::EventKind::Started && e.name == file) ++n;
    }
    return n;
  }
};

TEST_F(PrizeBoardTest, ADrawStopsOnTheNamedCellLightsItAndHandsItOn) {
  const auto cells = LuckyDrawManager::packagePrizeList();
  makeBoard(cells, "30");
  answerDraw("8", "20");
  draw();
  // With the reply in but the first step still running, only the slide gesture has been closed and
  // the board takes no touches, which prevents a second draw during the run.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"closeSlide"}));
  EXPECT_FALSE(board->isUserInteractionEnabled());
  EXPECT_EQ(board->run().count(), 1) << "the first draw of a board starts at cell 1";
  finish();
  // The end of the animation is reported before the win itself.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"closeSlide", "accomplish", "showWin"}));
  ASSERT_TRUE(delegate->won);
  EXPECT_EQ(delegate->won->lotterypPrizeID, "8");
  EXPECT_EQ(delegate->won->PrizeName, cells[7].PrizeName) << "the cell's prize, not the reply's";
  // Index 7 is the cell of prize id "8"; the board's prize mark keeps the id and not the index.
  EXPECT_EQ(board->spinGiftArray()[7]->look(), SpinGiftView::Look::kWon);
  EXPECT_EQ(board->eggNumberLabel->text(), "20");
  EXPECT_EQ(board->finalPrizeMark(), 8);
  EXPECT_FALSE(board->selectImage()) << "the cursor goes at the stop";
  // By the schedule a stop on cell 7 takes 7 + 52 = 59 steps, so more than 40 ticks leaves a
  // margin without fixing the exact number.
  EXPECT_GT(played("sound_eachStep.wav"), 40U) << "one tick per step";
  EXPECT_EQ(played("sound_win.wav"), 1U);
  // The win sound may still be playing or be over at this point; both are accepted, but a tick is
  // not.
  EXPECT_TRUE(sounds->playingNames().empty() || sounds->playingNames() == std::vector<std::string>{"sound_win.wav"})
      << "the ticks are silent after the stop";

  // The next draw starts where this one stopped and clears the won look.
  answerDraw("3", "10");
  // Both records are emptied so that the checks below see the second draw and not what the first
  // one left.
  delegate->calls.clear();
  delegate->won.reset();
  board->openUserInteraction();
  draw();
  EXPECT_EQ(board->run().count(), 7);
  EXPECT_EQ(board->spinGiftArray()[7]->look(), SpinGiftView::Look::kNormal);
  finish();
  ASSERT_TRUE(delegate->won);
  EXPECT_EQ(delegate->won->lotterypPrizeID, "3");
  // Prize id "3" sits on cell 2, which becomes the start of the draw after this one.
  EXPECT_EQ(board->run().startCount(), 2);
}

TEST_F(PrizeBoardTest, APrizeTheBoardDoesNotCarryIsWonAsTheSmallestPrizeUnderTheRepliesName) {
  const auto cells = LuckyDrawManager::packagePrizeList();
  makeBoard(cells, "30");
  // Award "99" matches no cell, so the cursor goes to the fallback cell. The name shown then comes
  // from the reply, or is the general win text when the reply has none. Both draws use one board,
  // so the second starts on the cell where the first stopped.
  for (const auto& [name, shown] : std::vector<std::pair<std::string, std::string>>{
           {"限量抱枕", "限量抱枕"}, {"", DrawPrizeView::kGeneralWinText}}) {
    answerDraw("99", "20", name);
    delegate->calls.clear();
    delegate->won.reset();
    board->openUserInteraction();
    draw();
    finish();
    ASSERT_TRUE(delegate->won) << name;
    EXPECT_EQ(delegate->won->PrizeName, shown);
    EXPECT_EQ(board->run().count(), fallbackPrizeCell(cells));
    EXPECT_EQ(cells[static_cast<size_t>(board->run().count())].prizeLevel, "0");
  }
}

TEST_F(PrizeBoardTest, AFailedDrawStopsWithTheNetworkErrorAndHandsDragBack) {
  // Drawn without red diamond, the helper's default, which the look check at the end depends on.
  makeBoard(LuckyDrawManager::packagePrizeList(), "30");
  failDraw();
  draw();
  finish();
  // A failure also passes through "accomplish", so the end of the animation is reported whatever
  // the result; only the last call differs from a win.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"closeSlide", "accomplish", "failed"}));
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), DrawPrizeView::kDrawFailedAlertTag);
  EXPECT_TRUE(board->isUserInteractionEnabled());
  EXPECT_FALSE(board->selectImage());
  EXPECT_EQ(board->eggNumberLabel->text(), "30") << "the count before the draw stays until the init refreshes it";
  // Still the first start cell of a new board, as the failed run stopped elsewhere without taking
  // it over.
  EXPECT_EQ(board->run().startCount(), 1);
  // The red-diamond prizes stay grey for a user without red diamond.
  for (const auto& cell : board->spinGiftArray()) {
    if (cell->currentItem().isRedDiamondPrize) {
      EXPECT_EQ(cell->look(), SpinGiftView::Look::kGrey);
    }
  }
}

// Uses the recorded sounds to measure the board's real timing, which ties its timers to the
// schedule tested above.
TEST_F(PrizeBoardTest, ADrawTicksTheSchedulesStepsFromTheFirst) {
  makeBoard(LuckyDrawManager::packagePrizeList(), "30");
  failDraw();
  draw();
  finish();
  std::vector<double> ticks;
  for (const auto& e : sounds->events()) {
    if (e.kind != platform::ui::SoundRecorder::EventKind::Started || e.name != "sound_eachStep.wav") continue;
    // Turns the event's time point into seconds; only differences are used, so the clock's zero
    // does not matter.
    ticks.push_back(std::chrono::duration<double>(e.at.time_since_epoch()).count());
  }
  // From cell 1 a failed draw stops after 36 steps: three of 0.2 s, then 0.12 s ones.
  ASSERT_EQ(ticks.size(), 36U);
  // The gap between tick i and tick i + 1 is the length of step i + 1. Five gaps cover the change
  // of pace: three at 0.2 s, then 0.12 s.
  const double expected[] = {0.2, 0.2, 0.2, 0.12, 0.12};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_NEAR(ticks[i + 1] - ticks[i], expected[i], 1e-3) << "step " << i + 1;
  }
}

// Each refused case breaks a condition for drawing: login, a good init, 13 cells and at least ten
// eggs. Red diamond does not lower the price, as nine eggs are refused with it too. A refusal must
// show an alert and send no draw request.
TEST_F(PrizeBoardTest, TheBoardGuardsTheDraw) {
  struct Case {
    const char* name;
    bool login;
    bool redDiamond;
    bool initFailed;
    size_t cells;
    const char* eggs;
    bool draws;
    // -1 means no alert is expected. 0 is a real tag, that of the alert shown to guests and to
    // users with too few eggs.
    int alertTag;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"guest", false, false, false, 13, "50", false, 0, {}},
      {"init failed", true, false, true, 13, "50", false, DrawPrizeView::kNetworkAlertTag, {"initAgain"}},
      {"short list", true, false, false, 12, "50", false, DrawPrizeView::kShortListAlertTag, {}},
      {"nine eggs", true, false, false, 13, "9", false, 0, {}},
      {"nine eggs, red diamond", true, true, false, 13, "9", false, 0, {}},
      {"ten eggs", true, false, false, 13, "10", true, -1, {"closeSlide"}},
  };
  for (const auto& c : cases) {
    UserManager::shareUserManager().setIsLogin(c.login);
    auto cells = LuckyDrawManager::packagePrizeList();
    cells.resize(c.cells);
    // The window would otherwise keep the board of the case before alive beside the new one.
    if (board) board->removeFromSuperview();
    delegate->calls.clear();
    makeBoard(cells, c.eggs, c.redDiamond);
    // Has to follow makeBoard, since the state belongs to the board just made.
    board->setNeedRequestAgainState(c.initFailed);
    answerDraw("8", "0");
    const size_t before = drawRequests();
    board->startAnimate();
    env.loop.runUntilIdle();
    EXPECT_EQ(board->isRunning(), c.draws) << c.name;
    EXPECT_EQ(delegate->calls, c.calls) << c.name;
    auto alert = shownAlert();
    EXPECT_EQ(alert != nullptr, c.alertTag >= 0) << c.name;
    if (alert) {
      EXPECT_EQ(alert->tag(), c.alertTag) << c.name;
      // Closed here so that the next case cannot find this alert and take it for its own.
      alert->dismissWithClickedButtonIndex(0, false);
    }
    if (c.draws) {
      EXPECT_TRUE(env.waitFor([&] { return drawRequests() > before; }));
      // The draw is run to its end, so no board is replaced in the middle of a run.
      finish();
    } else {
      EXPECT_EQ(drawRequests(), before) << c.name;
    }
  }
}

// Five eggs are below the price of ten, so each case is certain to raise the guard alert. A
// guest's two buttons pass on their choice as index 0 or 1; the middle button leads to red diamond
// only for a user who lacks it.
TEST_F(PrizeBoardTest, TheGuardAlertsButtonsLeadToLoginRegistrationOrRedDiamond) {
  struct Case {
    bool login;
    bool redDiamond;
    int64_t button;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, false, CommandAlertView::kLeftButtonIndex, {"login0"}},
      {false, false, CommandAlertView::kRightButtonIndex, {"login1"}},
      {true, false, CommandAlertView::kMiddleButtonIndex, {"redDiamond"}},
      {true, true, CommandAlertView::kMiddleButtonIndex, {}},
  };
  for (const auto& c : cases) {
    UserManager::shareUserManager().setIsLogin(c.login);
    if (board) board->removeFromSuperview();
    delegate->calls.clear();
    makeBoard(LuckyDrawManager::packagePrizeList(), "5", c.redDiamond);
    board->startAnimate();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // Calls the button handler directly, so the alert itself stays open and is dismissed after the
    // check.
    board->commandAlert(*alert, c.button);
    EXPECT_EQ(delegate->calls, c.calls) << c.login << c.redDiamond << c.button;
    alert->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(PrizeBoardTest, TipsAndCellLooksFollowTheUser) {
  const auto cells = LuckyDrawManager::packagePrizeList();
  makeBoard(cells, "", false);
  EXPECT_EQ(board->eggNumberLabel->text(), "0") << "an empty count shows 0";
  struct Case {
    bool redDiamond;
    const char* middle;
    double middleY;
    double eggsY;
    double buttonY;
    bool detailShown;
  };
  // One board takes both user kinds in turn, so the second case also shows that everything set for
  // a red-diamond user is changed back.
  for (const auto& c :
       {Case{true, "每10枚彩蛋可抽奖一次", 55, 75, 170, false}, Case{false, "彩蛋可抽奖一次", 40, 92, 182, true}}) {
    // The flag is followed by the two calls that bring buttons, tips and cells into line with it;
    // the checks come after all three.
    board->setIsRedDiamondUser(c.redDiamond);
    board->drawPrizeDetailBtnState();
    board->setPrizeState();
    EXPECT_EQ(board->normalUserTipsLabelMiddle->text(), c.middle);
    EXPECT_EQ(board->normalUserTipsLabelMiddle->frame().origin.y, c.middleY);
    EXPECT_EQ(board->eggNumberLabel->frame().origin.y, c.eggsY);
    EXPECT_EQ(board->eggNumberTipsLabel->frame().origin.y, c.eggsY);
    EXPECT_EQ(board->startDrawBtn->frame().origin.y, c.buttonY);
    EXPECT_EQ(!board->detailBtn->isHidden(), c.detailShown);
    EXPECT_EQ(!board->rdUserDrawMoreLab->isHidden(), c.detailShown);
    EXPECT_EQ(!board->normalUserTipsLabelUp->isHidden(), c.detailShown);
    for (const auto& cell : board->spinGiftArray()) {
      const bool red = cell->currentItem().isRedDiamondPrize;
      // Grey needs both a red-diamond prize and a user without red diamond. The mark checked below
      // it follows the prize alone, whoever looks at it.
      EXPECT_EQ(cell->look(), red && !c.redDiamond ? SpinGiftView::Look::kGrey : SpinGiftView::Look::kNormal)
          << cell->currentItem().PrizeName << " red-diamond user " << c.redDiamond;
      EXPECT_EQ(cell->redDiamondImageView()->isHidden(), !red);
    }
  }
}

// Lights are grouped by whether their tag is odd or even, and exactly one group is lit at a time.
// Both helpers check every light, so one that lags behind fails the test.
TEST_F(PrizeBoardTest, TheLightsChaseInTwoGroupsAndNothingOutlivesTheBoard) {
  makeBoard(LuckyDrawManager::packagePrizeList(), "30");
  const auto& lights = board->lightsImgList();
  ASSERT_GE(lights.size(), 8U);
  auto litOdd = [&] {
    for (const auto& light : lights) {
      if (light->isHighlighted() != (light->tag() % 2 != 0)) return false;
    }
    return true;
  };
  auto litEven = [&] {
    for (const auto& light : lights) {
      if (light->isHighlighted() != (light->tag() % 2 == 0)) return false;
    }
    return true;
  };
  EXPECT_TRUE(litOdd());
  // The groups change every 0.3 s. The extra 0.01 s puts the checks at 0.31 s and 0.61 s, just
  // after a change and not on it.
  env.loop.advance(platform::seconds(0.31));
  EXPECT_TRUE(litEven());
  env.loop.advance(platform::seconds(0.3));
  EXPECT_TRUE(litOdd());
  // Kept as a key for counting timers once the board is gone; it must not be used to reach the
  // board.
  const void* address = board.get();
  EXPECT_GT(platform::RunLoop::main().pendingTimerCount(address), 0U);
  // The window and `board` each hold a reference, and both must go before the board is destroyed
  // and its timers with it.
  board->removeFromSuperview();
  board = nullptr;
  EXPECT_EQ(platform::RunLoop::main().pendingTimerCount(address), 0U);
}

TEST(PrizeFallback, TheSmallestPrizeIsTheFirstCellOfTheLowestLevel) {
  auto cell = [](const char* level) {
    LuckyDrawGiftItem item;
    item.prizeLevel = level;
    return item;
  };
  // Equal levels go to the earliest cell: "0" stands at 2 and 3, and 2 is chosen. Without a "0"
  // the next list settles on its first "1", at index 1.
  EXPECT_EQ(fallbackPrizeCell({cell("2"), cell("1"), cell("0"), cell("0")}), 2);
  EXPECT_EQ(fallbackPrizeCell({cell("2"), cell("1"), cell("1")}), 1);
  EXPECT_EQ(fallbackPrizeCell({cell("2"), cell("3"), cell("")}), 1);
  // An empty list gives 0 although there is no cell 0, so a caller has to know the list is filled
  // before using the result as an index.
  EXPECT_EQ(fallbackPrizeCell({}), 0);
}

}  // namespace
