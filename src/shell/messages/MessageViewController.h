#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/MessageItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/LoginHub.h"
#include "screens/CommandAlertView.h"
#include "screens/SmartRefreshTableViewController.h"
#include "shell/messages/MessageManager.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// The notices tab: the notice categories the service lists, each with its newest text, time
// and unread count; a tap opens the category's notices (MessageDetailViewController). Microphone
// notices are for logged-in users only: a guest's tap asks to log in. Every answer replaces the
// list and sets the unread total to the sum of its counts. The list is asked for on creation, a
// re-tap of the tab, a login or logout, MessageGotNewMessageNotification, a pull and a tap on
// the empty tip. Layout "MessageViewController". Main thread only.
class MessageViewController : public SmartRefreshTableViewController,
                              public CommandAlertViewDelegate,
                              public LoginSuccessDelegate {
 public:
  static constexpr char kLayoutName[] = "MessageViewController";
  static constexpr char kCellIdentifier[] = "MessageTableCell";
  static constexpr char kNoNetworkTip[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
  static constexpr char kEmptyTip[] = "暂时没有通知哦~";
  static constexpr int kEmptyTipLabelTag = 1001;
  static constexpr double kHeaderHeight = 20;

  static std::shared_ptr<MessageViewController> make();
  MessageViewController();
  ~MessageViewController() override;
  std::string className() const override { return "MessageViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void sendNetRequestToServer() override;
  void userLogStateChanaged();
  // A tap on the empty tip's picture.
  void refreshMessageList();
  void showLoginPage();

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  void userLoginSuccessDelegate() override;

  // The categories shown.
  const std::vector<MessageItem>& categories() const { return categories_; }
  bool showsEmptyTip() const { return emptyTipImgView_ != nullptr; }
  const std::shared_ptr<platform::ui::ImageView>& emptyTipImgView() const { return emptyTipImgView_; }

 private:
  void registerObservers();
  void requestNoticeListSuccess(const ResponsePtr& response);
  void requestNoticeListFail(const ResponsePtr& response);
  void takeCategories();
  void showEmptyImgTip();
  void hideEmptyImgTip();

  MessageManager messageManager_;
  std::vector<MessageItem> categories_;
  std::vector<platform::ObserverToken> observers_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::ImageView> emptyTipImgView_;
  std::shared_ptr<platform::ui::Label> tipsLabel_;
};
