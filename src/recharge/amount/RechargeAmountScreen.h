#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/RechargeUserHeader.h"
#include "recharge/amount/AmountGrid.h"
#include "screens/badges/KUVIdentificationView.h"

class AsyncImageView;
class PaymentAmountManager;

// What the wallet's and the phone card's amount screens share: the user's header (name, id,
// picture, badges and balance, asked when the screen loads), the badge tip over the scroll area,
// the grid of amount buttons with its highlight and the coins the chosen amount buys, the
// requests cancelled when the screen goes, and the way back (one screen). Each screen lays out
// its own grid and says what Next does. Main thread only.
class RechargeAmountScreen : public BaseRechargeUIViewController, public KUVIdentificationViewDelegate {
 public:
  static constexpr int kHighlightTag = amountgrid::kHighlightTag;
  static constexpr int kBadgeGridTag = RechargeUserHeader::kBadgeGridTag;
  static constexpr int kBadgeTipTag = 101;

  struct Services {
    std::shared_ptr<PaymentAmountManager> priceList;  // the shared one by default
  };

  ~RechargeAmountScreen() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidUnload() override;
  // A touch on the screen takes the badge tip away.
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  void backButtonEvent(platform::ui::Control& sender);
  // A badge tap shows the badge's name over it in the scroll area for a few seconds.
  void identificationView(KUVIdentificationView& grid, KUVIdentificationItemView& badge) override;

  [[nodiscard]] const std::string& rechargeAmount() const { return rechargeAmount_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> lastButton() const { return lastButton_; }
  [[nodiscard]] std::vector<std::shared_ptr<platform::ui::Button>> amountButtons() const;
  [[nodiscard]] std::shared_ptr<platform::ui::View> highlight() const;

  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::Label> userIdLabel;
  std::shared_ptr<platform::ui::Label> userWealthLabel;
  std::shared_ptr<AsyncImageView> userIconImageView;
  std::shared_ptr<platform::ui::View> identficationBKView;
  std::shared_ptr<platform::ui::View> contentHoldView;
  std::shared_ptr<platform::ui::ScrollView> contentScrollView;
  std::shared_ptr<platform::ui::View> selectAmountHoldView;
  std::shared_ptr<platform::ui::View> pageFootView;
  std::shared_ptr<platform::ui::Label> canReceivedCoinsLabel;

 protected:
  RechargeAmountScreen(std::string layoutName, Services services);

  // The user's record (cached or fresh) and the balance; answers fill the header.
  void requestUserInfo(bool fromCache);
  void requestWealth();
  // Every answer fills the header; a failure also shows its bubble.
  virtual void userInfoAnswered(bool failed);
  void fillHeader();
  // Selects `button` in place of the last one: the amount becomes its tag, the highlight lies
  // over it and the coin label shows what it buys.
  void selectAmountButton(const std::shared_ptr<platform::ui::Button>& button);
  void setCoinsLabel(const std::string& text);
  void removeBadgeTip();

  Services services_;
  std::string rechargeAmount_;
  std::string rechargeRoomID_;
  std::string rechargeAnchorID_;
  std::shared_ptr<const RechargeItem> rechargeItem_;
  std::shared_ptr<platform::ui::Button> lastButton_;
  std::vector<int32_t> requestIds_;
};
