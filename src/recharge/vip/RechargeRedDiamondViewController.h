/*
 * Declares a page that joins a folding status panel, a package list and a purchase flow. The VIP
 * centre builds it through make() with a room and anchor id, and puts its view in a host view.
 * Choices in the list arrive through the delegate call as one item. Status, price-list and order
 * answers come back through the private handlers, so the page's state lives in the flags and
 * optional fields at the end of the class.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/RechargeItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/vip/KuvRedDemondsListView.h"

// Names alone are enough here because the header only holds shared pointers to these classes; code
// that calls into them needs their full headers.
class PaymentAmountManager;
class QVIAPManager;

// The red-diamond page of the VIP centre: the user's membership (name, expiry, level, growth
// and what the next level needs) in a folding panel, the red-diamond packages of the price list,
// and Next, which buys the chosen package for the typed account: by an in-app order paid through
// the purchase manager, or, where the entry rule says so, through the payment-mode chooser.
// Its view lives in the VIP centre's page area. Layout "RechargeRedDiamondViewController".
// Main thread only.
class RechargeRedDiamondViewController : public BaseRechargeUIViewController,
                                         public platform::ui::TextFieldDelegate,
                                         public KuvRedDemondsListViewDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeRedDiamondViewController";
  static constexpr double kFoldedHeight = 45;
  // Unfolding adds 175 - 45 = 130 pt of height.
  static constexpr double kUnfoldedHeight = 175;
  static constexpr double kFoldSeconds = 0.25;
  static constexpr double kStatusRefreshSeconds = 2.0;
  static constexpr char kNonMemberName[] = "普通用户";

  // Both pointers may be null: the VIP centre passes no Services at all, so the defaults reach
  // make() as two empty pointers.
  struct Services {
    std::shared_ptr<QVIAPManager> iapManager;
    std::shared_ptr<PaymentAmountManager> priceList;
  };
  static std::shared_ptr<RechargeRedDiamondViewController> make(const std::string& roomId, const std::string& anchorId,
                                                                Services services = {});
  // Sets the layout name and nothing else; a page built without make() keeps empty ids and null
  // services.
  RechargeRedDiamondViewController() : BaseRechargeUIViewController(kLayoutName) {}
  // May run inside a slide's completion, where the VIP centre drops its reference to the page.
  ~RechargeRedDiamondViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void onClickedNextButton(platform::ui::Control& sender);
  void onTapDiamondStateView();
  void onTapDiamondLevelView(platform::ui::Control& sender);
  void onTapDiamondSystemView(platform::ui::Control& sender);
  void onClickedRegetVipStatus(platform::ui::Control& sender);
  void onClickedBackButton(platform::ui::Control& sender);
  void selectKuvRedDemondsListWithItem(const RechargeRedDiamondsItem& item) override;

  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  // The range counts UTF-16 units while the replacement is a byte view, so the two can't be mixed:
  // a common Chinese character is one unit but three bytes in UTF-8.
  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;

  [[nodiscard]] bool isShowingVIPStatus() const { return isShowingVIPStatus_; }
  [[nodiscard]] bool isRequestMemberStateSuccess() const { return isRequestMemberStateSuccess_; }
  [[nodiscard]] bool locked() const { return locked_; }
  // Refers to the page's own field and is empty until a package is chosen. Copy the value if it
  // must outlive the page, which the VIP centre releases after sliding it away.
  [[nodiscard]] const std::optional<RechargeRedDiamondsItem>& currentRedDiamondItem() const { return currentItem_; }
  [[nodiscard]] std::shared_ptr<KuvRedDemondsListView> listView() const { return listView_; }

  // Outlets are public so that a binding table can take member pointers to them. They hold null
  // until the layout is loaded.
  std::shared_ptr<platform::ui::View> headView;
  std::shared_ptr<platform::ui::View> bottomView;
  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::Label> loadLabel;
  std::shared_ptr<platform::ui::ScrollView> scrollView;
  std::shared_ptr<platform::ui::TextField> textField;
  std::shared_ptr<platform::ui::Label> labelVipName;
  std::shared_ptr<platform::ui::Label> labelVipNameTitle;
  std::shared_ptr<platform::ui::Label> labelExpireDate;
  std::shared_ptr<platform::ui::Label> labelCurrentLevel;
  std::shared_ptr<platform::ui::Label> labelCurrentValue;
  std::shared_ptr<platform::ui::Label> labelNext;
  std::shared_ptr<platform::ui::Button> buttonNext;
  std::shared_ptr<platform::ui::View> redStateView;
  std::shared_ptr<platform::ui::View> gapLine;
  std::shared_ptr<platform::ui::View> arrowImageView;
  std::shared_ptr<platform::ui::View> coverView;
  std::shared_ptr<platform::ui::View> stateHeadView;

 private:
  void initWithBaseData();
  void sendVipStatusRequest();
  void vipStatusAnswered(const ResponsePtr& response);
  void requestPriceListData();
  void refreshRedDiamondsListData();
  void startRecharge();
  void onReceivedIAPRechargeRequestSuccess(const ResponsePtr& response);
  void onReceivedIAPRechargeRequestFailed(const ResponsePtr& response);
  void purchaseEnded(int32_t code);
  // Three-valued: true, false and no value are distinct outcomes, so test for presence before
  // reading the bool.
  void onReceivedIAPSuccess(const std::optional<bool>& accepted);
  void refreshVipStatus();
  void openInformationPage(const char* type, const char* title);
  void hideKeyboard();
  void lockView();
  void unlockView();
  std::string accountText() const;

  Services services_;
  std::string reachargeRoomID_;
  std::string reachargeAnchorID_;
  bool isShowingVIPStatus_ = false;
  bool isRequestMemberStateSuccess_ = false;
  bool priceListRequestSuccess_ = false;
  bool locked_ = false;
  // Points to a const item, so the page can replace the whole item but not edit it.
  std::shared_ptr<const RechargeItem> rechargeItem_;
  // Holds its own copy, so the choice stays valid even if the item passed by reference to the
  // delegate call goes away.
  std::optional<RechargeRedDiamondsItem> currentItem_;
  std::shared_ptr<KuvRedDemondsListView> listView_;
  std::shared_ptr<platform::ui::TapGestureRecognizer> hiddenKeyboardTap_;
  std::vector<int32_t> requestIds_;
  platform::ObserverToken iapObserver_;
  platform::ObserverToken walletObserver_;
};
