#pragma once

#include <functional>
#include <memory>
#include <string>

#include "account/settings/SettingsMenu.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

namespace platform::ui {
class Button;
}

// The settings menu of the personal centre: push settings, a store review, feedback, the update
// row, the terms and the about page (SettingsMenu), and under them the cache's size on a button
// that empties the cache after a question. The size is measured and the cache emptied on a
// background thread (ApplicationCaches); the answers come back to the main thread. The screens
// behind the rows are made fresh on every tap. Layout "SystemSettingsViewController".
// Main thread only.
class SystemSettingsViewController : public BaseUIViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "SystemSettingsViewController";
  // The rows are the personal centre's row cell with the settings' own layout.
  static constexpr char kRowLayoutName[] = "PersonalHomeTableCell";
  static constexpr char kCleanTitle[] = "清空缓存";
  static constexpr char kMeasuring[] = "正在计算缓存大小...";
  static constexpr char kCleanQuestion[] = "亲，你确定要清空缓存吗？";
  static constexpr char kCleaning[] = "正在清理...";
  static constexpr char kCleanedWhenEmpty[] = "缓存已清理成功";
  static constexpr char kCleaned[] = "缓存已全部清空";
  static constexpr int kCleanAlertTag = 1000;
  static constexpr int kCleanButtonTag = 1001;

  // The caches behind the button: measured and emptied off the main thread.
  struct Caches {
    std::function<int64_t()> sizeInBytes;
    std::function<void()> clear;
  };
  static Caches applicationCaches();

  // `channelId`: the package's distribution channel ("0" has no update row).
  static std::shared_ptr<SystemSettingsViewController> make(const std::string& channelId,
                                                            Caches caches = applicationCaches());
  SystemSettingsViewController(bool isChannalZero, Caches caches);
  ~SystemSettingsViewController() override;
  std::string className() const override { return "SystemSettingsViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void backButtonEvent(platform::ui::Control& sender);
  void onClickToCleanCache(platform::ui::Control& sender);
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

  bool isChannalZero() const { return isChannalZero_; }
  // The text after "清空缓存": empty until measured, then "%.2fM" or "0M".
  const std::string& cacheSize() const { return cacheSize_; }
  // The button's title: "清空缓存" and the size (or the measuring text).
  std::string reloadDisplayCacheView() const;
  const std::shared_ptr<platform::ui::Button>& cleanCacheBtn() const { return cleanCacheBtn_; }
  const std::shared_ptr<platform::ui::TableView>& systemSettingTableView() const { return systemSettingTableView_; }
  // Whether a clearing runs now.
  bool isCleaning() const { return cleaning_; }

 private:
  void calculateCacheSizeCompleted(std::function<void(const std::string&)> completed);
  void cleanAllCacheData();
  void showCleanAllCacheDataAlertViewText();
  void openStorePage();
  std::shared_ptr<platform::ui::ViewController> screenFor(SettingsDestination destination) const;
  std::weak_ptr<SystemSettingsViewController> weakSelf();

  const bool isChannalZero_;
  Caches caches_;
  std::string cacheSize_;
  bool cleaning_ = false;
  std::shared_ptr<platform::ui::TableView> systemSettingTableView_;
  std::shared_ptr<platform::ui::View> footView_;
  std::shared_ptr<platform::ui::Button> cleanCacheBtn_;
};
