#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/personal/PersonalCenterViewModel.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "roomkit/LoginHub.h"
#include "screens/AsyncImageView.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

// The personal-centre tab (layout "PersonalCenterPageController"): logged out, a login button on
// a default avatar; logged in, the avatar, name, "ID:" line, coin balance, recharge and VIP-centre
// buttons and a logout button. Under it the menu (the lottery while its entrance is open, the
// followed rooms, the settings) and, while the newbie-task activity runs, the reward button with
// its red mark. It is the only place where the user logs out. The screens it opens are reached
// through AccountScreens, the room kit's routes and its newbie tasks. Made once by the main
// screen and kept for the run. Main thread only.
class PersonalCenterPageController : public BaseUIViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public LoginSuccessDelegate,
                                     public AsyncImageViewDelegate,
                                     public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "PersonalCenterPageController";
  static constexpr int kLogoutAlertTag = 100;
  static constexpr int kLoginAlertTag = 101;
  static constexpr int kTipMarkTag = 1027;
  static constexpr double kRowHeight = 44;
  static constexpr char kLoadingInfo[] = "数据载入中...";
  static constexpr char kReloadInfo[] = "点击重新获取";
  static constexpr char kReloadWealth[] = "重新获取Kuv币";
  static constexpr char kInfoFailed[] = "获取个人信息失败！";
  static constexpr char kLoginQuestion[] = "客官抱歉,您还没有登录帐号哦...";
  static constexpr char kLogoutQuestion[] = "你确定要退出登录吗？";
  // The balance is measured in this font size inside this box.
  static constexpr double kWealthFontSize = 12;
  static constexpr platform::ui::Size kWealthMeasureBox{300, 20};

  // `isShowRecomment` chose between two menus that hold the same rows; it is kept, not shown.
  static std::shared_ptr<PersonalCenterPageController> make(bool isShowRecomment);
  explicit PersonalCenterPageController(bool isShowRecomment);
  ~PersonalCenterPageController() override;
  std::string className() const override { return "PersonalCenterPageController"; }

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;

  // ---- The menu ---------------------------------------------------------------------------------
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

  // ---- Delegates --------------------------------------------------------------------------------
  void userLoginSuccessDelegate() override;
  void asyncImageViewDidTap(AsyncImageView& view) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  // ---- Buttons (also the layout's actions) ------------------------------------------------------
  void loginButtonEvent(platform::ui::Control& sender);
  void onclickedgearBtn(platform::ui::Control& sender);
  void rechargerButtonEvent(platform::ui::Control& sender);
  void vipCenterButtonEvent(platform::ui::Control& sender);
  void logoutButtonEvent(platform::ui::Control& sender);
  void loadUserInfoButtonEvent(platform::ui::Control& sender);
  void loadUserWealthButtonEvent(platform::ui::Control& sender);
  void receiveBtnClick(platform::ui::Control& sender);

  // The confirmed logout, in its order.
  void userLogOut();

  [[nodiscard]] bool isLogin() const { return model_.isLogin.get(); }
  [[nodiscard]] bool isShowRecomment() const { return isShowRecomment_; }
  [[nodiscard]] const PersonalCenterViewModel& model() const { return model_; }

  std::shared_ptr<platform::ui::ScrollView> backgroundScrollView;
  std::shared_ptr<platform::ui::View> personalViewBg;
  std::shared_ptr<AsyncImageView> headerIcon;
  std::shared_ptr<platform::ui::ImageView> headerIconImageView;
  std::shared_ptr<platform::ui::Button> loginButton;
  std::shared_ptr<platform::ui::Button> loginGearBtn;
  std::shared_ptr<platform::ui::View> loginBgView;
  std::shared_ptr<platform::ui::Button> rechargeButton;
  std::shared_ptr<platform::ui::Button> vipCenterButton;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::Label> userIDLabel;
  std::shared_ptr<platform::ui::View> logoutView;
  std::shared_ptr<platform::ui::Button> logoutButton;
  std::shared_ptr<platform::ui::ImageView> coinImageView;
  std::shared_ptr<platform::ui::Label> userWealthLabel;
  std::shared_ptr<platform::ui::TableView> personalTableView;
  std::shared_ptr<platform::ui::Button> loadUserInfoButton;
  std::shared_ptr<platform::ui::Button> loadUserWealthButton;
  std::weak_ptr<platform::ui::ImageView> userInfoBgView;
  std::weak_ptr<platform::ui::Button> receiveBtn;

 private:
  std::shared_ptr<PersonalCenterPageController> self();
  void observeNotifications();
  void observeModel();
  void readLotteryState();
  void requestUserInfo();
  void requestUserWealth();
  void userInfoSucceeded();
  void userInfoFailed();
  void wealthSucceeded(const ResponsePtr& response);
  void wealthFailed();
  void applyLoginState(bool login);
  void showLayoutWithLoginState(bool login);
  void addLayoutUnderLogin();
  void addLayoutUnderLogout();
  void showReceiveButton();
  void createIcon();
  void removeTipsView();
  void setHotImageViewShowState();
  void cancelRequests();
  void pushLoginViewController();
  void customPushViewControllerWithClassName(const std::string& className);
  void showQVAlertViewWithMessage(const std::string& message, const std::string& buttonTitle, int tag);
  void showLoginAlert();
  void nicknameChanged();
  void showReloadButton(platform::ui::Button* button, const char* title, bool enabled);

  bool isShowRecomment_;
  PersonalCenterViewModel model_;
  std::vector<int32_t> requestIds_;
  std::vector<platform::ObserverToken> observers_;
};
