/*
 * Runs the prize board: lays out the cells, checks whether a draw may start, then walks a cursor
 * over the cells until the answer decides where it stops. startAnimate sends the request and
 * starts the steps; from then on setSpeed and showAnimateAndStopAtLocation call each other through
 * the main run loop, while drawReplied merely records the answer in run_, where a later check
 * finds it. A win goes through stopAnimate to the blinking lights and then to the delegate; a
 * failure goes through stopOnFailure to an alert. prizeInfoArray_ and spinGiftArray_ share one
 * index, which is also the cursor's position.
 */
#include "activities/lottery/DrawPrizeView.h"

#include "activities/lottery/LuckyDrawManager.h"
#include "dataservice/JsonReading.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutLoader.h"

namespace ui = platform::ui;

namespace {

constexpr char kBoardAlertTitle[] = "提示";
constexpr char kGuestText[] = "很抱歉,您的身份为游客,请登录后享受抽奖,视频等完整服务。";
constexpr char kNetworkText[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
constexpr char kShortListText[] = "奖品信息不完整,暂时无法抽奖,请稍后再来";
constexpr char kRedDiamondFewEggsText[] = "您的彩蛋不足，请明天再来！";
constexpr char kFewEggsText[] = "您的彩蛋不足，现在充值红钻获得额外彩蛋以及红钻专属奖品";
constexpr char kDrawFailedText[] = "网络错误";
constexpr char kPerTenEggs[] = "每10枚";
constexpr char kEggsDrawOnce[] = "彩蛋可抽奖一次";

// Where the tips sit for a red-diamond user and for others (only y moves).
struct TipPlaces {
  double middleTipY;
  double eggLabelsY;
  double drawButtonY;
};
// In the order middle tip, egg count with its caption, draw button: the button sits at y 170 for a
// red-diamond user and at 182 for others.
constexpr TipPlaces kRedDiamondPlaces{55, 75, 170};
constexpr TipPlaces kOtherPlaces{40, 92, 182};

int64_t prizeIdOf(const LuckyDrawGiftItem& item) { return JsonReading::integerOfText(item.lotterypPrizeID); }

// Worth of a prize level for the fallback: level 2 is the big prize, 1 the middle one.
int levelWorth(const std::string& level) {
  // Levels other than 1 and 2 are worth 0, so an unknown level counts as the smallest prize and is
  // preferred by the fallback.
  const int64_t value = JsonReading::integerOfText(level);
  return value == 2 ? 2 : value == 1 ? 1 : 0;
}

void moveToY(const std::shared_ptr<ui::View>& view, double y) {
  if (!view) return;
  auto frame = view->frame();
  frame.origin.y = y;
  view->setFrame(frame);
}

void setShown(const std::shared_ptr<ui::View>& view, bool shown) {
  if (view) view->setHidden(!shown);
}

}  // namespace

int32_t fallbackPrizeCell(const std::vector<LuckyDrawGiftItem>& cells) {
  int32_t best = 0;
  for (size_t i = 1; i < cells.size(); ++i) {
    // The strict comparison keeps the first of several equal cells. Levels 2, 1, 3, 0 have the
    // worths 2, 1, 0, 0: best moves to index 1, then to 2, and stays there because 0 is not less
    // than 0.
    if (levelWorth(cells[i].prizeLevel) < levelWorth(cells[static_cast<size_t>(best)].prizeLevel)) {
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

std::shared_ptr<DrawPrizeView> DrawPrizeView::loadFromLayout(std::shared_ptr<LuckyDrawManager> manager) {
  // The board has to be owned by a shared_ptr from the start: self() relies on shared_from_this
  // for the delayed calls, the reply and the alerts.
  auto board = std::make_shared<DrawPrizeView>();
  const auto loaded = ui::LayoutLoader::load(kLayoutName, board);
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  board->manager_ = std::move(manager);
  return board;
}

DrawPrizeView::DrawPrizeView() : View(ui::Rect{0, 0, 320, 320}) {}

DrawPrizeView::~DrawPrizeView() {
  // Drops the steps, chaser ticks and blinks still pending for this board, which would otherwise
  // be aimed at a destroyed object.
  platform::RunLoop::main().cancelPerforms(this);
  releaseSounds();
}

const ui::LayoutBindings& DrawPrizeView::layoutBindings() {
  using B = DrawPrizeView;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<B>()
                                              .outlet("contentView", &B::contentView)
                                              .outlet("rdUserDrawMoreLab", &B::rdUserDrawMoreLab)
                                              .outlet("detailBtn", &B::detailBtn)
                                              .outlet("normalUserTipsLabelUp", &B::normalUserTipsLabelUp)
                                              .outlet("normalUserTipsLabelMiddle", &B::normalUserTipsLabelMiddle)
                                              .outlet("normalUserTipsLabelDown", &B::normalUserTipsLabelDown)
                                              .outlet("startDrawBtn", &B::startDrawBtn)
                                              .outlet("eggNumberTipsLabel", &B::eggNumberTipsLabel)
                                              .outlet("eggNumberLabel", &B::eggNumberLabel)
                                              .action("startAnimate:", &B::startDrawAction)
                                              .action("inspectRules:", &B::rulesAction);
  return table;
}

// ---- Setup and refresh --------------------------------------------------------------------------

void DrawPrizeView::setLotteryPrizeInfoArray(const std::vector<LuckyDrawGiftItem>& cells) {
  // Cells are appended, not replaced, so a second call makes the list longer. Views are made in
  // placePrize, which therefore has to come after this.
  prizeInfoArray_.insert(prizeInfoArray_.end(), cells.begin(), cells.end());
}

void DrawPrizeView::placePrize() {
  for (const auto& prize : prizeInfoArray_) {
    auto cell = SpinGiftView::make(prize);
    // Provisional for a red-diamond user: setPrizeState below turns these cells back to normal.
    // The login state must be set before this runs, or the prizes are placed as for a guest.
    if (isUserLogin_ && prize.isRedDiamondPrize) cell->setLook(SpinGiftView::Look::kGrey);
    spinGiftArray_.push_back(cell);
    addSubview(cell);
  }
  setPrizeState();
  drawPrizeDetailBtnState();
}

// A red-diamond user may win every prize: the red-diamond prizes look normal wherever they stand.
// For other logged-in users they are grey; a guest's board is left as it is.
void DrawPrizeView::setPrizeState() {
  // setIsRedDiamondUser only stores the flag, so this and drawPrizeDetailBtnState have to be
  // called again after the flag changes for the board to show it.
  for (const auto& cell : spinGiftArray_) {
    if (!cell->currentItem().isRedDiamondPrize) continue;
    if (redDiamond_) {
      cell->setLook(SpinGiftView::Look::kNormal);
    } else if (isUserLogin_) {
      cell->setLook(SpinGiftView::Look::kGrey);
    }
  }
}

void DrawPrizeView::drawPrizeDetailBtnState() {
  const TipPlaces& places = redDiamond_ ? kRedDiamondPlaces : kOtherPlaces;
  setShown(rdUserDrawMoreLab, !redDiamond_);
  setShown(detailBtn, !redDiamond_);
  setShown(normalUserTipsLabelUp, !redDiamond_);
  setShown(normalUserTipsLabelDown, !redDiamond_);
  if (normalUserTipsLabelMiddle) {
    // The upper tip is hidden for a red-diamond user, so the middle label then carries the whole
    // sentence, "每10枚" joined to "彩蛋可抽奖一次"; others see only the second half here.
    normalUserTipsLabelMiddle->setText(redDiamond_ ? std::string(kPerTenEggs) + kEggsDrawOnce : kEggsDrawOnce);
  }
  moveToY(normalUserTipsLabelMiddle, places.middleTipY);
  moveToY(eggNumberLabel, places.eggLabelsY);
  moveToY(eggNumberTipsLabel, places.eggLabelsY);
  moveToY(startDrawBtn, places.drawButtonY);
}

void DrawPrizeView::setUserEggsNumber(const std::string& eggs) {
  if (eggNumberLabel) eggNumberLabel->setText(eggs.empty() ? "0" : eggs);
}

int64_t DrawPrizeView::eggsShown() const {
  // The label's text is the count the draw check goes by, so whatever is written to the label
  // decides whether a draw may start. Without the label the count is 0 and a draw is refused.
  return eggNumberLabel ? JsonReading::integerOfText(eggNumberLabel->text()) : 0;
}

// ---- Lights -------------------------------------------------------------------------------------

void DrawPrizeView::initLightData() {
  lightsImgList_.clear();
  if (contentView) {
    for (const auto& view : contentView->subviews()) {
      auto light = std::dynamic_pointer_cast<ui::ImageView>(view);
      // Subviews that are not image views are skipped; only pictures count as lights.
      if (!light) continue;
      light->setHighlighted(light->tag() % 2 == 0);
      lightsImgList_.push_back(light);
    }
  }
  isFlash_ = false;
  isOn_ = false;
  // The first tick runs at once and, with isFlash_ false, lights the odd tags.
  lightChangeAnimation();
}

void DrawPrizeView::lightChangeAnimation() {
  for (const auto& light : lightsImgList_) {
    const bool odd = light->tag() % 2 != 0;
    // The two groups swap on each tick: odd tags are lit while isFlash_ is false, even ones while
    // it is true. The method then schedules itself again, so the chaser runs until its pending
    // call is cancelled.
    light->setHighlighted(isFlash_ ? !odd : odd);
  }
  isFlash_ = !isFlash_;
  platform::RunLoop::main().performAfterDelay(self(), "lightChangeAnimation", platform::seconds(kChaserSeconds),
                                              [](DrawPrizeView& b) { b.lightChangeAnimation(); });
}

void DrawPrizeView::allLightTwinkle() {
  lightCount_ = 0;
  // Cancels everything pending for the board, the chaser above all, since it would overwrite the
  // blinks. lightAnimation starts the chaser again when it is done.
  platform::RunLoop::main().cancelPerforms(this);
  platform::RunLoop::main().performAfterDelay(self(), "lightAnimation", platform::seconds(kBlinkSeconds),
                                              [](DrawPrizeView& b) { b.lightAnimation(); });
}

void DrawPrizeView::lightAnimation() {
  for (const auto& light : lightsImgList_) light->setHighlighted(isOn_);
  // isOn_ is not reset between wins. Five blinks are an odd number of flips, so if one win starts
  // with the lights off, the next starts with them on.
  isOn_ = !isOn_;
  ++lightCount_;
  // The count is raised before the test: after blinks 1 to 4 another is scheduled, after the fifth
  // 5 < 5 fails and the win is reported, about 5 x 0.2 = 1 second after the stop.
  if (lightCount_ < kBlinks) {
    platform::RunLoop::main().performAfterDelay(self(), "lightAnimation", platform::seconds(kBlinkSeconds),
                                                [](DrawPrizeView& b) { b.lightAnimation(); });
    return;
  }
  lightChangeAnimation();
  // Still the cell the draw stopped on: run_ and wonNameOverride_ keep their values until the next
  // draw starts. A position outside the list ends here without telling the delegate.
  const auto cell = static_cast<size_t>(run_.count());
  if (cell >= prizeInfoArray_.size()) return;
  LuckyDrawGiftItem won = prizeInfoArray_[cell];
  // Only the name is replaced, in a copy; the other fields stay those of the fallback cell and the
  // board's own list is unchanged.
  if (wonNameOverride_) won.PrizeName = *wonNameOverride_;
  if (auto d = delegate()) d->showWinPrizeAnimateWithItem(won);
}

// ---- Sounds -------------------------------------------------------------------------------------

namespace {

ui::SystemSoundId makeSound(const char* name) {
  const auto path = platform::Bundle::mainBundle().pathForResource(name, DrawPrizeView::kSoundType);
  // An id of 0 means no sound throughout this class. A missing sound file gives it silently, a
  // failed creation with a warning; the draw goes on without the sound either way.
  if (!path) return 0;
  const auto made = ui::SystemSounds::shared().create(*path);
  if (made.id == 0) platform::Log::warn("lottery: %s: %s", name, made.error.c_str());
  return made.id;
}

}  // namespace

// The step sound is made again after a stop released it, so every draw ticks.
void DrawPrizeView::playStepSound() {
  if (eachStep_ID_ == 0 || !ui::SystemSounds::shared().exists(eachStep_ID_)) eachStep_ID_ = makeSound(kStepSound);
  if (eachStep_ID_ != 0) ui::SystemSounds::shared().play(eachStep_ID_);
}

void DrawPrizeView::playWinSound() {
  // Made on the first win and kept for later ones; unlike the step sound it is not disposed of at
  // a stop, only in releaseSounds.
  if (win_ID_ == 0 || !ui::SystemSounds::shared().exists(win_ID_)) win_ID_ = makeSound(kWinSound);
  if (win_ID_ != 0) ui::SystemSounds::shared().play(win_ID_);
}

void DrawPrizeView::releaseSounds() {
  if (eachStep_ID_ != 0) ui::SystemSounds::shared().dispose(eachStep_ID_);
  if (win_ID_ != 0) ui::SystemSounds::shared().dispose(win_ID_);
  // Cleared so that a second release disposes of nothing and a later play makes the sound anew.
  eachStep_ID_ = 0;
  win_ID_ = 0;
}

// ---- Starting a draw ----------------------------------------------------------------------------

void DrawPrizeView::startDrawAction(ui::Control& /*sender*/) { startAnimate(); }

void DrawPrizeView::rulesAction(ui::Control& /*sender*/) { inspectRules(); }

void DrawPrizeView::inspectRules() {
  if (auto d = delegate()) d->receiveDetailsBtnClick();
}

void DrawPrizeView::startAnimate() {
  KUV_ASSERT_MAIN_THREAD();
  // The checks run from the most basic to the last: a draw in progress is ignored without a
  // message, then come guest, failed init, short list and eggs. Only the first that fails is
  // reported, so a guest with no eggs is asked to log in, not to recharge.
  if (running_) return;
  if (!isUserLogin_) {
    showAlert(0, kGuestText, "注册", "登录", std::nullopt);
    return;
  }
  if (needRequestAgain_) {
    showAlert(kNetworkAlertTag, kNetworkText, std::nullopt, std::nullopt, "确定");
    // The alert only informs; the new init is asked for right away, not when its button is
    // pressed.
    if (auto d = delegate()) d->requestBaseDataAfterFailed();
    return;
  }
  if (prizeInfoArray_.size() < kMinimumCells) {
    showAlert(kShortListAlertTag, kShortListText, std::nullopt, std::nullopt, "确定");
    return;
  }
  // Exactly 10 eggs are enough, 9 are not. The button text differs because only a user without red
  // diamond is led on to recharging, in commandAlert.
  if (eggsShown() < kEggsPerDraw) {
    showAlert(0, redDiamond_ ? kRedDiamondFewEggsText : kFewEggsText, std::nullopt, std::nullopt,
              redDiamond_ ? "确定" : "开通红钻");
    return;
  }
  running_ = true;
  // Each draw gets a fresh run, and only the start count is carried over from the one before.
  const int32_t start = run_.startCount();
  run_ = PrizeCursorRun(static_cast<int32_t>(prizeInfoArray_.size()));
  run_.setStartCount(start);
  run_.prepare();
  // The first step of the schedule; each check after it takes the next one itself.
  run_.step();
  // Cleared, like the run above, before the request goes out, because drawReplied writes to both.
  wonNameOverride_.reset();
  if (manager_) {
    manager_->requestWinningInformation(
        platform::bindWeak(self(), [](DrawPrizeView& b, bool success, const std::optional<LuckyDrawGiftItem>& item) {
          b.drawReplied(success, item);
        }));
  }
  if (auto d = delegate()) d->closeSlideGerture();
  initAnimateBaseData();
  // The steps start without waiting for the reply. Step and run are already prepared, as setSpeed
  // reads the first step's time straight away.
  setSpeed();
}

void DrawPrizeView::initAnimateBaseData() {
  const auto start = static_cast<size_t>(run_.count());
  // The start cell loses its grey or won look here, which is why stopOnFailure greys the
  // red-diamond prizes again.
  if (start < spinGiftArray_.size()) spinGiftArray_[start]->setLook(SpinGiftView::Look::kNormal);
  // Keeps a single cursor on the board if one is left from before. The new one has an empty frame
  // until placeCursorOn gives it the start cell's.
  if (selectImage_) selectImage_->removeFromSuperview();
  selectImage_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 0, 0});
  selectImage_->setImage(KuvSkinManager::sharedManager().imageNamed(kCursorImage));
  addSubview(selectImage_);
  placeCursorOn(run_.count());
}

void DrawPrizeView::placeCursorOn(int32_t cell) {
  // A negative position becomes a huge index in this cast, so the one bounds test covers both ends
  // and the cursor stays where it is.
  const auto index = static_cast<size_t>(cell);
  if (selectImage_ && index < spinGiftArray_.size()) selectImage_->setFrame(spinGiftArray_[index]->frame());
}

// One step: touches off, the tick, and the check after the step's time.
void DrawPrizeView::setSpeed() {
  setUserInteractionEnabled(false);
  const float stepTime = run_.stepTime();
  playStepSound();
  platform::RunLoop::main().performAfterDelay(self(), "showAnimateAndStopAtLocation",
                                              platform::seconds(static_cast<double>(stepTime)),
                                              [](DrawPrizeView& b) { b.showAnimateAndStopAtLocation(); });
}

void DrawPrizeView::showAnimateAndStopAtLocation() {
  // Each check either ends the draw or moves the cursor on; after a move setSpeed schedules the
  // next check, so at most one step is pending in this chain.
  switch (run_.check()) {
    case PrizeCursorRun::Check::kStopOnPrize:
      stopAnimate();
      return;
    case PrizeCursorRun::Check::kStopOnFailure:
      stopOnFailure();
      return;
    case PrizeCursorRun::Check::kMoved:
      placeCursorOn(run_.count());
      setSpeed();
      return;
  }
}

void DrawPrizeView::runRemainingStepsNow() {
  if (!running_ || !run_.isRequestComplete()) return;
  // The pending step must go first, or it would check the run again after the stop below. Only the
  // steps are cancelled by name; the chaser keeps going.
  platform::RunLoop::main().cancelPerforms(this, "showAnimateAndStopAtLocation");
  // Keeps the loop finite should the run not reach a stop.
  constexpr int kStepsAtMost = 1000;
  for (int i = 0; i < kStepsAtMost; ++i) {
    switch (run_.check()) {
      case PrizeCursorRun::Check::kStopOnPrize:
        stopAnimate();
        return;
      case PrizeCursorRun::Check::kStopOnFailure:
        stopOnFailure();
        return;
      case PrizeCursorRun::Check::kMoved:
        placeCursorOn(run_.count());
        break;
    }
  }
}

// A reply without a prize id is a failed draw; one naming a prize the board does not carry is a
// win of the smallest prize under the reply's own name.
void DrawPrizeView::drawReplied(bool success, const std::optional<LuckyDrawGiftItem>& item) {
  if (!success || !item || item->lotterypPrizeID.empty()) {
    finalPrizeMark_ = 0;
    // The reply does not stop the cursor itself. The outcome is stored in the run, and the draw
    // ends at the check that returns kStopOnFailure.
    run_.replyArrived(false, 0);
    return;
  }
  // Held back until the stop, so the label does not give the result away while the cursor is still
  // moving.
  eggNumber_ = item->eggCount;
  finalPrizeMark_ = static_cast<int32_t>(prizeIdOf(*item));
  int32_t stop = -1;
  for (size_t i = 0; i < prizeInfoArray_.size(); ++i) {
    if (prizeIdOf(prizeInfoArray_[i]) == finalPrizeMark_) {
      stop = static_cast<int32_t>(i);
      break;
    }
  }
  if (stop < 0) {
    // The cursor needs a real cell to stop on, so a prize missing from the board borrows the
    // smallest prize's cell. The reply's name is kept for the win view, or "神秘奖品" when the reply
    // has none.
    stop = fallbackPrizeCell(prizeInfoArray_);
    wonNameOverride_ = item->PrizeName.empty() ? std::string(kGeneralWinText) : item->PrizeName;
  }
  run_.replyArrived(true, stop);
}

// ---- Stopping -----------------------------------------------------------------------------------

void DrawPrizeView::stopAnimate() {
  running_ = false;
  if (auto d = delegate()) d->drawPrizeAnimateAccomplish();
  if (selectImage_) selectImage_->removeFromSuperview();
  selectImage_ = nullptr;
  // Also clears the chaser, and sets off the blinking at whose end the win is reported. Touches
  // stay off here, unlike after a failure, until openUserInteraction is called.
  allLightTwinkle();
  if (eggNumberLabel) eggNumberLabel->setText(eggNumber_);
  if (eachStep_ID_ != 0) ui::SystemSounds::shared().dispose(eachStep_ID_);
  eachStep_ID_ = 0;
  const auto cell = static_cast<size_t>(run_.count());
  // run_.count() is the cell the cursor stopped on, the same one lightAnimation reports later.
  if (cell < spinGiftArray_.size()) spinGiftArray_[cell]->setLook(SpinGiftView::Look::kWon);
  playWinSound();
}

// The egg label keeps the count shown before the draw unless a draw on this board succeeded;
// the screen's init that follows brings the server's count.
void DrawPrizeView::stopOnFailure() {
  running_ = false;
  if (selectImage_) selectImage_->removeFromSuperview();
  selectImage_ = nullptr;
  if (!eggNumber_.empty()) setUserEggsNumber(eggNumber_);
  if (isUserLogin_ && !redDiamond_) greyRedDiamondPrizes();
  // The delegate hears of the stop first and of the failure after touches are back on; the alert
  // comes last.
  if (auto d = delegate()) d->drawPrizeAnimateAccomplish();
  openUserInteraction();
  if (auto d = delegate()) d->drawPrizeFailed();
  showAlert(kDrawFailedAlertTag, kDrawFailedText, std::nullopt, std::nullopt, "确定");
}

void DrawPrizeView::greyRedDiamondPrizes() {
  for (const auto& cell : spinGiftArray_) {
    if (cell->currentItem().isRedDiamondPrize) cell->setLook(SpinGiftView::Look::kGrey);
  }
}

// ---- Alerts -------------------------------------------------------------------------------------

void DrawPrizeView::showAlert(int tag, const std::string& message, const std::optional<std::string>& left,
                              const std::optional<std::string>& right, const std::optional<std::string>& middle) {
  // A middle title selects the one-button type. Callers pass either the middle title alone or left
  // and right together.
  const int32_t type = middle ? CommandAlertView::kOneButtonType : 0;
  auto alert = CommandAlertView::create(kBoardAlertTitle, message,
                                        std::static_pointer_cast<CommandAlertViewDelegate>(self()), type);
  if (!alert) return;
  alert->setTag(tag);
  if (left) alert->setLeftButtonTitle(left, std::nullopt, std::nullopt);
  if (right) alert->setRightButtonTitle(right, std::nullopt, std::nullopt);
  if (middle) alert->setMiddleButtonTitle(middle, std::nullopt, std::nullopt);
  alert->enableTapDismiss(true);
  alert->show();
}

void DrawPrizeView::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  const int tag = alert.tag();
  // These three alerts only inform. The guest and egg alerts both carry tag 0, so they are told
  // apart below by the user's state when the button is pressed, not by the alert.
  if (tag == kNetworkAlertTag || tag == kDrawFailedAlertTag || tag == kShortListAlertTag) return;
  // A logged-in user without red diamond showing 7 eggs gets here, as 7 < 10. A red-diamond user's
  // egg alert matches neither branch and just closes.
  if (isUserLogin_ && !redDiamond_ && eggsShown() < kEggsPerDraw) {
    if (auto d = delegate()) d->remindUserRechargeRedDiamond();
    return;
  }
  if (!isUserLogin_) {
    if (auto d = delegate()) d->remindUserLoginWithClickIndex(clickedBtnIndex);
  }
}
