#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "activities/lottery/DrawPrizeView.h"
#include "activities/lottery/LotteryListPage.h"
#include "activities/lottery/WinPrizeView.h"
#include "platform/ObserverToken.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/sound/AudioPlayer.h"
#include "roomkit/LotteryManager.h"
#include "screens/CommandAlertView.h"
#include "screens/KuvSegmentButton.h"

class LuckyDrawManager;

// Posted (no payload) when the user's wealth changed: the balance displays ask again.
inline constexpr char onReceivedUserWealthChangedNotification[] = "onReceivedUserWealthChangedNotification";

// The lottery screen (layout "DrawForPrizeViewController"): the prize board, the segment bar of
// the lucky stars and the win broadcast, and the selected list page, in one scroll view that the
// list pages move. It runs the lottery init (once when loaded and at every appearance, with the
// type a login, registration or recharge left pending), feeds the board, shows the first-visit
// prompt and the win view, plays its music in a loop while it lives, and leads to login,
// registration, the VIP centre and the rules page through the room kit's routes.
// Main thread only.
class LotteryScreen : public DrawForPrizeViewController,
                      public DrawPrizeViewDelegate,
                      public WinPrizeViewDelegate,
                      public KuvSegmentButtonDelegate,
                      public LotteryListPageDelegate,
                      public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "DrawForPrizeViewController";
  static constexpr char kMusic[] = "sound_bg";
  static constexpr char kMusicType[] = "wav";
  static constexpr int kEntryPromptTag = 100;
  static constexpr double kBoardSide = 320;
  static constexpr double kBarGap = 7;
  static constexpr double kBarHeight = 40;
  // The list pages end this far above the screen's bottom (below the status bar).
  static constexpr double kStatusBarHeight = 20;
  static constexpr double kPageBottomMargin = 51;

  static std::shared_ptr<LotteryScreen> make(std::shared_ptr<LuckyDrawManager> manager);
  explicit LotteryScreen(std::shared_ptr<LuckyDrawManager> manager);
  ~LotteryScreen() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;

  // ---- The board's requests -------------------------------------------------------------
  void showWinPrizeAnimateWithItem(const LuckyDrawGiftItem& item) override;
  void closeSlideGerture() override;
  void drawPrizeAnimateAccomplish() override;
  void remindUserLoginWithClickIndex(int64_t index) override;
  void remindUserRechargeRedDiamond() override;
  void receiveDetailsBtnClick() override;
  void requestBaseDataAfterFailed() override;
  void drawPrizeFailed() override;
  // ---- The win view, the bar, the pages and the prompt ----------------------------------
  void winPrizeAnimateFinish() override;
  void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) override;
  void changeScrollViewContentSetWithValue(float offset) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  void goback();
  void luckyDrawRulesButtonOnCliked();

  [[nodiscard]] int32_t infoType() const { return infoType_; }
  [[nodiscard]] const std::shared_ptr<DrawPrizeView>& prizeView() const { return prizeView_; }
  [[nodiscard]] const std::shared_ptr<KuvSegmentButton>& segmentButton() const { return segmentButton_; }
  [[nodiscard]] const std::shared_ptr<LuckyStarViewController>& luckyStarVC() const { return luckyStarVC_; }
  [[nodiscard]] const std::shared_ptr<WinBroadcastViewController>& winBroadcastVC() const { return winBroadcastVC_; }
  [[nodiscard]] const std::shared_ptr<WinPrizeView>& winPrizeView() const { return winPrizeView_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::AudioPlayer>& bgSoundPlayer() const { return bgSoundPlayer_; }

  std::shared_ptr<platform::ui::ScrollView> bgScrollView;

 private:
  std::shared_ptr<LotteryScreen> self() { return std::static_pointer_cast<LotteryScreen>(shared_from_this()); }
  void backAction(platform::ui::Control& sender);
  void rulesAction(platform::ui::Control& sender);
  void initBaseData();
  void luckyDrawActivityInit();
  void requestBaseDataAgainAtAnyOtherTime();
  void setPrizeViewBaseData();
  void sendOutColorEggsTip();
  void createSegmentButton();
  void showLuckyStarPage();
  void showWinBroadcastPage();
  void showPage(const std::shared_ptr<LotteryListPage>& page);
  [[nodiscard]] platform::ui::Rect pageFrame();
  void playLotteryBGSound();
  void openVipCentre();

  std::shared_ptr<LuckyDrawManager> manager_;
  std::vector<LuckyDrawGiftItem> prizeItemArr_;
  std::shared_ptr<DrawPrizeView> prizeView_;
  std::shared_ptr<KuvSegmentButton> segmentButton_;
  std::shared_ptr<LuckyStarViewController> luckyStarVC_;
  std::shared_ptr<WinBroadcastViewController> winBroadcastVC_;
  std::shared_ptr<WinPrizeView> winPrizeView_;
  std::shared_ptr<platform::ui::AudioPlayer> bgSoundPlayer_;
  int32_t infoType_ = 0;
  std::vector<platform::ObserverToken> observers_;
};
