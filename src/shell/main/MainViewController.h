#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ObserverToken.h"
#include "roomkit/LoginHub.h"
#include "screens/BaseUIViewController.h"
#include "shell/drawer/CategoryViewController.h"
#include "shell/home/IndexViewController.h"

class DailyActivityPopup;
class GuidanceViewController;

namespace platform::ui {
class Button;
class ImageView;
class View;
}  // namespace platform::ui

// The centre of the side drawer: three tabs (home index, notices, personal centre) whose screens
// are placed in the content area (tag 201), red marks on the tabs, the login reminder pushed
// when the first init answer finds a guest, the drawer's gestures on only on the home tab, and
// the drawer's category handed to the home index; at creation it has what purchases left undone
// delivered. Layout "MainViewController". Main thread only.
class MainViewController : public BaseUIViewController,
                           public IndexViewControllerDelegate,
                           public CategoryViewControllerDelegate,
                           public LoginSuccessDelegate {
 public:
  static constexpr char kLayoutName[] = "MainViewController";
  static constexpr int kContentTag = 201;
  static constexpr int kNoticeMarkTag = 1024;
  static constexpr int kVersionMarkTag = 1025;
  static constexpr int kTaskMarkTag = 1026;
  static constexpr double kHighlightSeconds = 0.4;
  static constexpr char kNoNetworkTip[] = "客官抱歉,网络加载失败,请检查您的网络设置...";

  // One row of the tab table: menu id, button tag, selected image, load and re-tap operations.
  struct MenuRow {
    int menuId;
    int buttonTag;
    const char* selectedImage;
    std::shared_ptr<BaseUIViewController> (MainViewController::*load)();
    std::shared_ptr<BaseUIViewController> (MainViewController::*retap)();
  };
  static const std::vector<MenuRow>& menuList();

  static std::shared_ptr<MainViewController> make();
  MainViewController();
  ~MainViewController() override;
  std::string className() const override { return "MainViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  static int getMenuIndexWithMenuId(int menuId);
  static int getMenuIndexWithMenuBtnTag(int tag);
  void onMenuButtonPressed(platform::ui::Control& sender);
  void onMenuButtonDblclicked(int buttonTag);
  void setSideMenuEnabled(bool enabled);
  void setSideMenuClosed(bool closed);

  // ---- IndexViewControllerDelegate ------------------------------------------------------------
  void clickToLeftSliderPage() override;
  void clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& item) override;
  void clickToShowLivePageWithItem(const std::shared_ptr<QVRoomItem>& item, const std::string& targetUserID) override;
  // ---- CategoryViewControllerDelegate ---------------------------------------------------------
  void didSelectCategoryWithCategoryItem(CategoryViewController& drawer,
                                         const std::optional<CategoryItem>& item) override;
  // ---- LoginSuccessDelegate --------------------------------------------------------------------
  void userLoginSuccessDelegate() override;

  int currentMenu() const { return currentMenu_; }
  const std::shared_ptr<IndexViewController>& indexViewController() const { return indexViewController_; }
  // The daily activity popup's rules (made with the screen).
  const std::shared_ptr<DailyActivityPopup>& dailyActivityPopup() const { return dailyPopup_; }
  // The notices tab's screen, once the tab was chosen.
  const std::shared_ptr<BaseUIViewController>& messageViewController() const { return messageViewController_; }
  bool isLoadRemindLoginPage() const { return isLoadRemindLoginPage_; }
  std::shared_ptr<platform::ui::View> markWithTag(int tag) const;
  std::shared_ptr<platform::ui::View> subViewContentView() const { return subViewContentView_.lock(); }

 private:
  void registerObservers();
  void triggerMenuBtnHightlightStatusWithButtonTag(int tag);
  void triggerMenuBtnHightlightStatusWithMenuIndex(int index);
  void addSubViewWithMenuIndex(int index);
  void dblclickedMenuIndex(int index);
  void placeTabScreen(const std::shared_ptr<BaseUIViewController>& screen);
  std::shared_ptr<BaseUIViewController> loadIndexViewController();
  std::shared_ptr<BaseUIViewController> loadMessageViewController();
  std::shared_ptr<BaseUIViewController> loadPersonalCenterViewController();
  std::shared_ptr<BaseUIViewController> refreshIndexViewController();
  std::shared_ptr<BaseUIViewController> refreshMessageViewController();
  std::shared_ptr<BaseUIViewController> refreshPersonalCenterViewController();
  void showMark(int tag);
  void removeMark(int tag);
  void setHotBadgeShowState();
  void initRequestSuccess();
  void showRemindLoginPage();
  void popRemindLoginPage();
  void userLogStateChanaged();
  void checkNetState();
  void showNoNetTips();
  void guidanceViewPageDismiss();

  int currentMenu_ = 0;
  std::shared_ptr<IndexViewController> indexViewController_;
  std::shared_ptr<BaseUIViewController> messageViewController_;
  std::shared_ptr<BaseUIViewController> personalCenterPageController_;
  std::shared_ptr<BaseUIViewController> remindLoginViewController_;
  bool isLoadRemindLoginPage_ = false;
  std::vector<platform::ObserverToken> observers_;
  std::shared_ptr<DailyActivityPopup> dailyPopup_;
  // The guide while it is shown.
  std::shared_ptr<GuidanceViewController> guidanceViewController_;

  std::shared_ptr<platform::ui::View> bottomView_;
  std::weak_ptr<platform::ui::View> subViewContentView_;
  std::shared_ptr<platform::ui::ImageView> navBarSelectedImg_;
};
