#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/settings/PushNotifiSettingManager.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"

namespace platform::ui {
class Switch;
}

// The push settings: whether notifications reach the user (the desktop's answer: the first row,
// "已关闭" when they cannot) and, when they can, the do-not-disturb switch; the rule is read
// through the push-rule manager when the screen opens, and built from the screen's state,
// stored and sent when the screen goes away (every visit, changed or not).
// Layout "PushNotificationsSettingViewController". Main thread only.
class PushNotificationsSettingViewController : public BaseUIViewController,
                                               public platform::ui::TableViewDataSource,
                                               public platform::ui::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "PushNotificationsSettingViewController";
  static constexpr char kReceiveTitle[] = "接收新消息通知";
  static constexpr char kQuietTitle[] = "免打扰";
  static constexpr char kClosed[] = "已关闭";
  static constexpr char kReceiveFooter[] =
      "如果你要关闭或开启KuvKuv视频的消息通知，请在桌面系统的\"设置\"-"
      "\"通知\"中进行更改\n";
  static constexpr char kQuietFooter[] = "开启免打扰后系统将不会在22：00-08：00向您推送消息";

  static std::shared_ptr<PushNotificationsSettingViewController> make(
      std::shared_ptr<PushNotifiSettingManager> manager = PushNotifiSettingManager::sharedManager());
  explicit PushNotificationsSettingViewController(std::shared_ptr<PushNotifiSettingManager> manager);
  // Stores and sends the rule the screen shows.
  ~PushNotificationsSettingViewController() override;
  std::string className() const override { return "PushNotificationsSettingViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void onBack(platform::ui::Control& sender);

  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForFooterInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> viewForFooterInSection(platform::ui::TableView& table, int section) override;

  // The rule the screen's state says (what leaving stores and sends).
  PushSettingItem ruleFromScreen() const;
  bool isReciveNotification() const { return isReciveNotification_; }
  const std::shared_ptr<platform::ui::Switch>& oviceSwitch() const { return oviceSwitch_; }
  const std::shared_ptr<platform::ui::Switch>& distractionFreeSwitch() const { return distractionFreeSwitch_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  // The height of `text` in `font`, wrapped in the screen's width less 60 pt.
  static double heightWithString(const std::string& text, const platform::ui::Font& font);

 private:
  void initPushSettingInfo();
  void loadTableView();
  std::string footerText(int section) const;

  std::shared_ptr<PushNotifiSettingManager> manager_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  bool isReciveNotification_ = false;
  std::shared_ptr<platform::ui::Switch> oviceSwitch_;
  std::shared_ptr<platform::ui::Switch> distractionFreeSwitch_;
  platform::ObserverToken ruleChanged_;
};
