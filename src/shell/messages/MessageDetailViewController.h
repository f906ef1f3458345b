#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/MessageDetailItem.h"
#include "dataservice/MessageItem.h"
#include "screens/SmartRefreshTableViewController.h"
#include "shell/messages/MessageManager.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// The notices of one category: a tap opens a web page in the app (kind "1"), enters a room
// ("2") or opens the browser ("4"); pages and the browser only for http and https addresses.
// Opening the system category records its newest notice as seen; every answer with notices
// lowers the unread total by the category's count (not below 0). Layout
// "MessageDetailViewController". Main thread only.
class MessageDetailViewController : public SmartRefreshTableViewController {
 public:
  static constexpr char kLayoutName[] = "MessageDetailViewController";
  static constexpr char kNoNetworkTip[] = "客官抱歉,网络加载失败,请检查您的网络设置...";

  static std::shared_ptr<MessageDetailViewController> make(const MessageItem& category);
  explicit MessageDetailViewController(MessageItem category);
  ~MessageDetailViewController() override;
  std::string className() const override { return "MessageDetailViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void sendNetRequestToServer() override;
  void clickToBack(platform::ui::Control& sender);

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

  const MessageItem& messageItem() const { return messageItem_; }
  const std::vector<MessageDetailItem>& notices() const { return notices_; }
  bool showsEmptyTip() const { return tipsLabel_ != nullptr; }
  std::string emptyTipText() const;
  bool showsTimeLine() const;

 private:
  void requestNoticeDetailListSuccess(const ResponsePtr& response);
  void requestNoticeDetailListFail(const ResponsePtr& response);
  void takeNotices();
  void showEmptyImgTip();
  void hideEmptyImgTip();

  MessageItem messageItem_;
  MessageManager messageManager_;
  std::vector<MessageDetailItem> notices_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::ImageView> timelingImgView_;
  std::shared_ptr<platform::ui::ImageView> emptyTipImgView_;
  std::shared_ptr<platform::ui::Label> tipsLabel_;
};
