#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activities/lottery/PrizeCursorRun.h"
#include "activities/lottery/SpinGiftView.h"
#include "dataservice/LuckyDrawGiftItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/View.h"
#include "platform/ui/sound/SystemSounds.h"
#include "screens/CommandAlertView.h"

class LuckyDrawManager;

// What the prize board asks of the lottery screen, its only user. Held weakly.
class DrawPrizeViewDelegate {
 public:
  virtual ~DrawPrizeViewDelegate() = default;
  // After the win's blinking, with the won cell's prize (its name the reply's when the reply
  // named a prize the board does not carry).
  virtual void showWinPrizeAnimateWithItem(const LuckyDrawGiftItem& item) = 0;
  // A draw starts: the screen takes touches and drag-back away.
  virtual void closeSlideGerture() = 0;
  // A draw stops, won or failed.
  virtual void drawPrizeAnimateAccomplish() = 0;
  // A guest pressed a button of the guest alert: 0 registration, other login.
  virtual void remindUserLoginWithClickIndex(int64_t index) = 0;
  // A user without red diamond and too few eggs pressed the egg alert's button.
  virtual void remindUserRechargeRedDiamond() = 0;
  // The rules button.
  virtual void receiveDetailsBtnClick() = 0;
  // A draw was asked for while the last lottery init had failed: the screen runs it again.
  virtual void requestBaseDataAfterFailed() = 0;
  // A draw ended on a failure: the screen gives drag-back back and refreshes the eggs.
  virtual void drawPrizeFailed() = 0;
};

// The lottery's prize board (layout "DrawPrizeView"): the prize cells (made in code from the
// cell list, in cursor order), the marquee lights (the layout's contentView's subviews, two
// groups by odd and even tag), the egg count, the draw button and the tip labels.
//
// A draw asks the lottery manager for one draw and at the same time moves the cursor from cell
// to cell on PrizeCursorRun's schedule, one delayed call of the main run loop per step, playing
// the step sound; it stops on the cell of the prize the server named, lights it up, blinks all
// lights five times, plays the win sound and hands the cell to the delegate. A failed draw stops
// after a bounded number of steps with "网络错误". The board guards the draw: a guest is sent to
// login or registration, a failed init is repeated, fewer than 10 eggs are refused, and so is a
// cell list too short for the win view.
//
// Every delayed call (steps, chaser, blinks) is aimed at the board and cancelled when it goes,
// so none reaches a board or delegate that is gone. Main thread only.
class DrawPrizeView : public platform::ui::View, public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "DrawPrizeView";
  static constexpr char kCursorImage[] = "prize_select_window";
  static constexpr char kStepSound[] = "sound_eachStep";
  static constexpr char kWinSound[] = "sound_win";
  static constexpr char kSoundType[] = "wav";
  static constexpr int kNetworkAlertTag = 1212;
  static constexpr int kDrawFailedAlertTag = 1313;
  static constexpr int kShortListAlertTag = 1414;
  static constexpr int kEggsPerDraw = 10;
  // The win view reads the cells at positions 10 to 12.
  static constexpr size_t kMinimumCells = 13;
  static constexpr double kChaserSeconds = 0.3;
  static constexpr double kBlinkSeconds = 0.2;
  static constexpr int kBlinks = 5;
  static constexpr char kGeneralWinText[] = "神秘奖品";

  // The board from its layout; null (the reason logged) when the layout does not load.
  static std::shared_ptr<DrawPrizeView> loadFromLayout(std::shared_ptr<LuckyDrawManager> manager);
  DrawPrizeView();
  ~DrawPrizeView() override;
  std::string className() const override { return "DrawPrizeView"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  // ---- Setup, in this order ---------------------------------------------------------------
  void setDelegate(std::weak_ptr<DrawPrizeViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setLotteryPrizeInfoArray(const std::vector<LuckyDrawGiftItem>& cells);
  void setUserLoginState(bool isLogin) { isUserLogin_ = isLogin; }
  void placePrize();
  void initLightData();

  // ---- Refreshing by the screen -----------------------------------------------------------
  void setIsRedDiamondUser(bool redDiamond) { redDiamond_ = redDiamond; }
  // The egg label shows the text, "0" when it is empty.
  void setUserEggsNumber(const std::string& eggs);
  void drawPrizeDetailBtnState();
  void setPrizeState();
  void setNeedRequestAgainState(bool again) { needRequestAgain_ = again; }

  // ---- Actions ----------------------------------------------------------------------------
  void openUserInteraction() { setUserInteractionEnabled(true); }
  // The draw button's action (the screen calls it too).
  void startAnimate();
  void inspectRules();
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  // Takes the rest of a running draw's steps at once, once its reply is in (the main job's walk
  // does not wait for the schedule); the stop, the blinking and the win follow as usual.
  void runRemainingStepsNow();

  // ---- State (tests, the walk) ------------------------------------------------------------
  [[nodiscard]] const PrizeCursorRun& run() const { return run_; }
  [[nodiscard]] bool isRunning() const { return running_; }
  [[nodiscard]] const std::vector<std::shared_ptr<SpinGiftView>>& spinGiftArray() const { return spinGiftArray_; }
  [[nodiscard]] const std::vector<LuckyDrawGiftItem>& prizeInfoArray() const { return prizeInfoArray_; }
  [[nodiscard]] const std::vector<std::shared_ptr<platform::ui::ImageView>>& lightsImgList() const {
    return lightsImgList_;
  }
  [[nodiscard]] const std::shared_ptr<platform::ui::ImageView>& selectImage() const { return selectImage_; }
  [[nodiscard]] const std::string& eggNumber() const { return eggNumber_; }
  [[nodiscard]] int32_t finalPrizeMark() const { return finalPrizeMark_; }
  [[nodiscard]] bool isFlash() const { return isFlash_; }

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::Label> rdUserDrawMoreLab;
  std::shared_ptr<platform::ui::Button> detailBtn;
  std::shared_ptr<platform::ui::Label> normalUserTipsLabelUp;
  std::shared_ptr<platform::ui::Label> normalUserTipsLabelMiddle;
  std::shared_ptr<platform::ui::Label> normalUserTipsLabelDown;
  std::shared_ptr<platform::ui::Button> startDrawBtn;
  std::shared_ptr<platform::ui::Label> eggNumberTipsLabel;
  std::shared_ptr<platform::ui::Label> eggNumberLabel;

 private:
  std::shared_ptr<DrawPrizeView> self() { return std::static_pointer_cast<DrawPrizeView>(shared_from_this()); }
  std::shared_ptr<DrawPrizeViewDelegate> delegate() const { return delegate_.lock(); }
  void startDrawAction(platform::ui::Control& sender);
  void rulesAction(platform::ui::Control& sender);
  void drawReplied(bool success, const std::optional<LuckyDrawGiftItem>& item);
  void initAnimateBaseData();
  void setSpeed();
  void showAnimateAndStopAtLocation();
  void placeCursorOn(int32_t cell);
  void stopAnimate();
  void stopOnFailure();
  void greyRedDiamondPrizes();
  void lightChangeAnimation();
  void allLightTwinkle();
  void lightAnimation();
  void playStepSound();
  void playWinSound();
  void releaseSounds();
  void showAlert(int tag, const std::string& message, const std::optional<std::string>& left,
                 const std::optional<std::string>& right, const std::optional<std::string>& middle);
  [[nodiscard]] int64_t eggsShown() const;

  std::weak_ptr<DrawPrizeViewDelegate> delegate_;
  std::shared_ptr<LuckyDrawManager> manager_;
  std::vector<LuckyDrawGiftItem> prizeInfoArray_;
  std::vector<std::shared_ptr<SpinGiftView>> spinGiftArray_;
  PrizeCursorRun run_{0};
  bool running_ = false;
  int32_t finalPrizeMark_ = 0;
  std::string eggNumber_;
  // The reply named a prize the board does not carry: the name the win view shows instead.
  std::optional<std::string> wonNameOverride_;
  bool isUserLogin_ = false;
  bool redDiamond_ = false;
  bool needRequestAgain_ = false;
  std::vector<std::shared_ptr<platform::ui::ImageView>> lightsImgList_;
  bool isFlash_ = false;
  bool isOn_ = false;
  int lightCount_ = 0;
  platform::ui::SystemSoundId eachStep_ID_ = 0;
  platform::ui::SystemSoundId win_ID_ = 0;
  std::shared_ptr<platform::ui::ImageView> selectImage_;
};

// The index of the cell a win falls back to when the reply names a prize the board does not
// carry: the first cell of the smallest prize (a level other than 1 and 2, then 1, then 2);
// 0 for an empty list.
[[nodiscard]] int32_t fallbackPrizeCell(const std::vector<LuckyDrawGiftItem>& cells);
