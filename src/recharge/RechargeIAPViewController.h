#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/KuvCoinsListCellTableViewCell.h"
#include "recharge/RechargeIAPViewModel.h"
#include "screens/CommandAlertView.h"

class PaymentAmountManager;
class QVIAPManager;

// The in-app purchase coin list: the user's id and coin balance over the store products of the
// price list; a tap on a product's price signs and places an order with the service and pays it
// through the purchase manager. Locked (back gesture off, waiting indicator) from the start of
// a purchase until it fails, or, once paid, until the receipt check is announced.
// Layout "RechargeIAPViewController"; rows "KuvCoinsListCellTableViewCell". Main thread only.
class RechargeIAPViewController : public BaseRechargeUIViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public KuvCoinsListCellDelegate,
                                  public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeIAPViewController";
  static constexpr char kNoNetworkText[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
  static constexpr char kSuccessTitle[] = "恭喜您充值成功!";
  static constexpr char kSuccessMessage[] = "付费成功,请稍候查看您的帐户余额";
  static constexpr double kRowHeight = 44;

  // The purchase manager and price list the screen uses (the shared ones by default).
  struct Services {
    std::shared_ptr<QVIAPManager> iapManager;
    std::shared_ptr<PaymentAmountManager> priceList;
  };

  // Opened outside a room (no room fields on the order) or from a room.
  static std::shared_ptr<RechargeIAPViewController> make(Services services = {});
  static std::shared_ptr<RechargeIAPViewController> make(const std::string& roomId, const std::string& anchorId,
                                                         Services services = {});

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  const RechargeIAPViewModel& viewModel() const { return model_; }
  const std::string& productId() const { return productId_; }

  // Table.
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  // A row's price button.
  void clickRechargeBtnWithItem(const RechargeIAPItem& item) override;
  // The success alert.
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  std::shared_ptr<platform::ui::Label> userIdLabel;
  std::shared_ptr<platform::ui::Label> userWealthLabel;
  std::shared_ptr<platform::ui::View> tableHeadView;
  std::shared_ptr<platform::ui::TableView> kuvCoinsListTable;

  explicit RechargeIAPViewController(Services services);

 private:
  void initWithBaseData();
  void userInfoAnswered(const ResponsePtr& response, bool failed);
  void wealthSucceeded(const ResponsePtr& response);
  void wealthFailed(const ResponsePtr& response);
  void IAPOrderRequestSuccess(const ResponsePtr& response);
  void IAPOrderRequestFail(const ResponsePtr& response);
  void clickToIap(const std::string& entrySlip);
  void purchaseEnded(int32_t code);
  void lockView();
  void unlockView();
  void showAlertViewWithSucceessInfo();
  void backButtonEvent(platform::ui::Control& sender);
  void render();

  Services services_;
  RechargeIAPViewModel model_;
  std::string productId_;
  std::optional<std::string> rechargeRoomID_;
  std::optional<std::string> rechargeAnchorID_;
  platform::ObserverToken iapSuccess_;
};
