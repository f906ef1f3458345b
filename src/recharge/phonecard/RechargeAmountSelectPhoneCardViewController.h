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

// The second phone-card screen: the user's header (name, id, picture, badges, balance) and a
// grid of the card values the price list sells for the chosen operator, with the coins the
// chosen value buys (600 per yuan). Next opens the card entry screen. Layout
// "RechargeAmountSelectPhoneCardViewController". Main thread only.
class RechargeAmountSelectPhoneCardViewController : public BaseRechargeUIViewController,
                                                    public KUVIdentificationViewDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeAmountSelectPhoneCardViewController";
  static constexpr int kHighlightTag = amountgrid::kHighlightTag;
  static constexpr int kBadgeGridTag = RechargeUserHeader::kBadgeGridTag;
  static constexpr int kBadgeTipTag = 101;
  // The scroll area reaches this far below the view at load.
  static constexpr double kScrollSlack = 30;

  struct Services {
    std::shared_ptr<PaymentAmountManager> priceList;  // the shared one by default
  };
  static std::shared_ptr<RechargeAmountSelectPhoneCardViewController> make(int32_t style, const std::string& roomId,
                                                                           const std::string& anchorId,
                                                                           Services services = {});
  RechargeAmountSelectPhoneCardViewController() : BaseRechargeUIViewController(kLayoutName) {}
  ~RechargeAmountSelectPhoneCardViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  // Actions.
  void clickToSelectPriceAmout(platform::ui::Control& sender);
  void clickNextStep(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);

  void identificationView(KUVIdentificationView& grid, KUVIdentificationItemView& badge) override;

  [[nodiscard]] int32_t phoneCardStyle() const { return phoneCardStyle_; }
  [[nodiscard]] const std::string& rechargeAmount() const { return rechargeAmount_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> lastButton() const { return lastButton_; }
  // The price list has answered (with a list or without).
  [[nodiscard]] bool priceListAnswered() const { return priceListAnswered_; }
  [[nodiscard]] std::vector<std::shared_ptr<platform::ui::Button>> amountButtons() const;
  [[nodiscard]] std::shared_ptr<platform::ui::View> highlight() const;

  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::Label> userIdLabel;
  std::shared_ptr<platform::ui::Label> userWealthLabel;
  std::shared_ptr<AsyncImageView> userIconImageView;
  std::shared_ptr<platform::ui::View> identficationBKView;
  std::shared_ptr<platform::ui::View> contentHoldView;
  std::shared_ptr<platform::ui::ScrollView> contentScrollView;
  std::shared_ptr<platform::ui::View> priceListHoldView;
  std::shared_ptr<platform::ui::View> selectAmountHoldView;
  std::shared_ptr<platform::ui::View> pageFootView;
  std::shared_ptr<platform::ui::Button> nextButton;
  std::shared_ptr<platform::ui::Label> canReceivedCoinsLabel;

 private:
  void initWithBaseData();
  void requestUserInfo(bool fromCache);
  void userInfoAnswered(bool failed);
  void requestWealth();
  void requestPriceList();
  void refreshPriceView();
  void select(const std::shared_ptr<platform::ui::Button>& button);
  void removeBadgeTip();

  Services services_;
  int32_t phoneCardStyle_ = 0;
  std::string rechargeAmount_;
  std::string rechargeRoomID_;
  std::string rechargeAnchorID_;
  std::shared_ptr<const RechargeItem> rechargeItem_;
  std::shared_ptr<platform::ui::Button> lastButton_;
  bool priceListAnswered_ = false;
  std::vector<int32_t> requestIds_;
};
