#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/QVActivityItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/CommonWebPageDelegate.h"
#include "screens/BaseUIWebViewController.h"
#include "screens/CommandAlertView.h"

namespace platform::ui {
class Label;
}

// The shared in-app web page of activities, banners, notices and rule pages. The in-app links
// its page opens become actions (enter a room, open a further page, recharge coins or buy the
// red-diamond membership, a login first for a guest's recharge) — only while the page shown is
// one of the service's hosts; on any other page a link is ordinary navigation. The page reloads
// on every appearance, on login and logout, and on a successful recharge.
// Layout "CommonWebViewController". Main thread only.
class CommonWebViewController : public BaseUIWebViewController, public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "CommonWebViewController";
  static constexpr int kLoginAlertTag = 1002;
  static constexpr char kLotteryRulesTitle[] = "抽奖规则";
  static constexpr char kDefaultTitle[] = "官方活动";
  static constexpr char kRedDiamondTitle[] = "红钻会员介绍";
  static constexpr char kFirstRechargeActivity[] = "26";
  // Where the no-network page's top edge sits below the content area's top.
  static constexpr double kNoNetworkPageTop = 120;

  // `initWithNibName:bundle:CustomUrl:activityItem:activityId:`: the title is the item's name.
  static std::shared_ptr<CommonWebViewController> make(const std::string& url,
                                                       const std::optional<QVActivityItem>& item,
                                                       const std::optional<std::string>& activityId);
  // `initWithUrlString:activityId:` (no title) and `initWithUrlString:webTitle:`.
  static std::shared_ptr<CommonWebViewController> makeWithActivity(const std::string& url,
                                                                   const std::optional<std::string>& activityId);
  static std::shared_ptr<CommonWebViewController> makeWithTitle(const std::string& url, const std::string& title);

  CommonWebViewController();
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void setDelegate(std::weak_ptr<CommonWebViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const std::string& requestUrlStr() const { return requestUrlStr_; }
  [[nodiscard]] const std::optional<std::string>& titileStr() const { return titileStr_; }
  [[nodiscard]] const std::optional<std::string>& activityId() const { return activityId_; }
  // The title the bar shows.
  [[nodiscard]] std::string shownTitle() const;

  void backButtonEvent();
  void showLoginAlert();
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                  platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;

  std::shared_ptr<platform::ui::Label> titleLab;
  std::shared_ptr<platform::ui::View> contentView;

 private:
  void addNotification();
  void reload();
  // Acts on an in-app link; false when the request is refused.
  bool actOnLink(const std::string& url);
  bool recharge(const std::map<std::string, std::string>& keys);
  void enterRechargePageWithRechargeType(int type, const std::optional<std::string>& activityId);

  std::string requestUrlStr_;
  std::optional<std::string> titileStr_;
  std::optional<std::string> activityId_;
  std::weak_ptr<CommonWebViewControllerDelegate> delegate_;
  std::vector<platform::ObserverToken> reloads_;
};
