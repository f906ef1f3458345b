#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gifts/flowers/LiveFlowerNumberView.h"
#include "gifts/panel/RoomGiftSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "roomkit/FlowerPanel.h"
#include "screens/CommandAlertView.h"

// The room's two free-present buttons over the video (layout "QVFlowerSendViewController"):
// a flower from the chat server's allowance, and one of the room's daily package gifts
// ("votes"), each with its count badge. A flower goes to the performer on the shown microphone
// through the room and starts the room's flower flight; a vote goes through the package holder.
// A guest sees 0 flowers and gets the login prompt. The votes tip shows until the first votes
// tap, for good ("kUserDefault_LiveActivityTipsKey"). Main thread only; made with make().
class FlowerSendPanel
    : public RoomGiftSheet<FlowerSendPanel, QVFlowerSendViewController, QVFlowerSendViewControllerDelegate>,
      public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVFlowerSendViewController";
  static constexpr char kTipsSeenKey[] = "kUserDefault_LiveActivityTipsKey";
  static constexpr int kLoginAlertTag = 404;
  static constexpr platform::ui::Rect kFlowerBadgeFrame{72, 0, 20, 20};
  static constexpr platform::ui::Rect kVotesBadgeFrame{19, 0, 20, 20};
  static constexpr char kNoMicFlowerTip[] = "当前麦上没有用户,无法发送鲜花";
  static constexpr char kNoFlowersTip[] = "对不起您的鲜花数量不足，请耐心等待累积鲜花";
  static constexpr char kNoMicGiftTip[] = "当前麦上没有用户,无法发送礼物";
  static constexpr char kNoVotesTitle[] = "您的免费礼物已经送完";
  static constexpr char kNoVotesMessage[] = "明天继续登录，就可以继续领取。";
  static constexpr char kFlowersLeftImage[] = "live_flower_sendBg.png";
  static constexpr char kNoFlowersImage[] = "live_flower_no_sendBg.png";
  static constexpr char kVotesLeftImage[] = "live_roomAnchorvotes_enable.png";
  static constexpr char kNoVotesImage[] = "live_roomAnchorvotes_unenable.png";

  FlowerSendPanel(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services);

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  void hidenFlowerView() override;
  void showFlowerView() override;
  void loadFlowerNumberView() override;
  void setIsFlowerAnimating(bool animating) override { isFlowerAnimating_ = animating; }
  void setAlertViewPosition(int32_t position) { alertViewPosition_ = position; }

  void onClickedSendFlowerButton(platform::ui::Control& sender);
  void onClickedSendVotesButton(platform::ui::Control& sender);
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] int64_t flowerNumber() const { return flowerNumber_; }
  [[nodiscard]] bool isFlowerAnimating() const { return isFlowerAnimating_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> sendFlowerButton() const { return sendFlowerButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> sendVotesButton() const { return sendVotesButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImageView_; }
  [[nodiscard]] std::shared_ptr<LiveFlowerNumberView> liveFlowerNumberView() const { return liveFlowerNumberView_; }
  [[nodiscard]] std::shared_ptr<LiveFlowerNumberView> liveVotesNumberView() const { return liveVotesNumberView_; }
  // The picture name the flower / votes button shows in the normal state.
  [[nodiscard]] const std::string& flowerImageName() const { return flowerImageName_; }
  [[nodiscard]] const std::string& votesImageName() const { return votesImageName_; }
  [[nodiscard]] const std::shared_ptr<CommandAlertView>& lastAlert() const { return lastAlert_; }

 private:
  void observe() override;
  void onNewFlowerCount();
  void refreshVotes();
  void retireTip();
  void showLoginPrompt();
  [[nodiscard]] std::optional<std::string> micUser() const;
  bool tell(const std::string& tip);

  int64_t flowerNumber_ = 0;
  bool isFlowerAnimating_ = false;
  int32_t alertViewPosition_ = 0;
  std::string flowerImageName_;
  std::string votesImageName_;
  std::shared_ptr<platform::ui::Button> sendFlowerButton_;
  std::shared_ptr<platform::ui::Button> sendVotesButton_;
  std::shared_ptr<platform::ui::View> backgroundHoldView_;
  std::shared_ptr<platform::ui::ImageView> tipsImageView_;
  std::shared_ptr<LiveFlowerNumberView> liveFlowerNumberView_;
  std::shared_ptr<LiveFlowerNumberView> liveVotesNumberView_;
  std::shared_ptr<CommandAlertView> lastAlert_;
};
