#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activities/NewTaskTableCell.h"
#include "dataservice/BalanceNotifications.h"
#include "dataservice/IndexRoomItem.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TableView.h"
#include "roomkit/NewTaskManager.h"
#include "screens/AsyncImageView.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

class NewTaskManager;

// Posted (no payload) when a newbie-task reward was collected: the task screen reloads.
inline constexpr char receiveRewardSuccessNotification[] = "receiveRewardSuccess";
// The balance displays refresh on it (the recharge screens post the same name).
inline constexpr auto& balanceChangedByRewardNotification = kCommonRechargeFinishdeNotification;

// The newbie-task list: a header picture over one row per task; collecting a waiting reward; a
// row of an undone task leads where the task is done (the login hub, the home's first room).
// Reloads each time it comes into view, after a collected reward and when the online task's
// count-down runs out on screen. Layout "NewTaskViewController", rows "NewTaskTableCell".
// Main thread only.
class NewTaskViewController : public BaseUIViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public NewTaskTableCellDelegate,
                              public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "NewTaskViewController";
  static constexpr double kRowHeight = 81;
  static constexpr int kRewardFailedAlertTag = 101;
  static constexpr int kRewardAlertTag = 102;
  static constexpr int kLoginAlertTag = 103;
  static constexpr int64_t kLoginButtonIndex = 0;

  // The first room of the home list (the follow-an-anchor task's shortcut); app/ installs it.
  using FirstRoomSource = std::function<std::optional<IndexRoomItem>()>;
  static void setFirstRoomSource(FirstRoomSource source);

  static std::shared_ptr<NewTaskViewController> make(std::shared_ptr<NewTaskManager> manager);
  explicit NewTaskViewController(std::shared_ptr<NewTaskManager> manager);
  ~NewTaskViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  [[nodiscard]] const std::vector<QVNewbieTaskItem>& itemArray() const { return itemArray_; }

  // Table.
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  // A row's receive button.
  void receiveButtonClick(const QVNewbieTaskItem& item) override;
  // The login alert's buttons.
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  std::shared_ptr<AsyncImageView> headImageView;
  std::shared_ptr<platform::ui::TableView> taskTableView;

 private:
  void reloadTaskList();
  void taskListSucceeded(const ResponsePtr& response);
  void taskListFailed(const ResponsePtr& response);
  void rewardSucceeded(const ResponsePtr& response);
  void rewardFailed(const ResponsePtr& response);
  void backButtonEvent(platform::ui::Control& sender);
  void openLoginHub();
  void showAlert(int tag, const std::string& title, const std::string& message);

  std::shared_ptr<NewTaskManager> manager_;
  std::vector<QVNewbieTaskItem> itemArray_;
  std::string qvCoinNumber_;
  std::vector<platform::ObserverToken> observers_;
};
