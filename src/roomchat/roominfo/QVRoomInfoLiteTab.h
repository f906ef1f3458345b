#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ObserverToken.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "roomchat/roominfo/QVRoomLiteHeaderView.h"
#include "roomchat/roominfo/RoomAudienceList.h"
#include "roomchat/roominfo/RoomUserListTableCell.h"
#include "roomchat/roominfo/RoomUserPortraits.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomInfoTab.h"
#include "screens/CommandAlertView.h"

// The room's information tab (layout "QVRoomInfoLiteViewController"): a header with the room's
// picture, name and id and the collect and report buttons, and the room's users, one row each
// (RoomUserListTableCell), a tapped row folded out with send gift, send text, forbid or allow
// text chat, and kick out. The users come from the room (RoomMembers); the tab keeps its own
// copy (RoomAudienceList), refreshed on every change of the room's list while the tab is shown
// (a hidden tab only tells the room screen the new count). Portraits load lazily
// (RoomUserPortraits). Main thread only.
class QVRoomInfoLiteTab : public QVRoomInfoLiteViewController,
                          public RoomUserListTableCellDelegate,
                          public QVRoomLiteHeaderViewDelegate,
                          public CommandAlertViewDelegate,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate,
                          public platform::ui::ActionSheetDelegate,
                          public RoomUserPortraitsHost {
 public:
  static constexpr char kLayoutName[] = "QVRoomInfoLiteViewController";
  static constexpr char kCellIdentifier[] = "RoomUserListTableCell";
  // The label shown over an empty list.
  static constexpr int kEmptyLabelTag = 701;
  static constexpr char kEmptyText[] = "当前无用户";
  // Its vertical centre: (screen height - kEmptyLabelScreenInset) / 2 + kEmptyLabelOffset.
  static constexpr double kEmptyLabelScreenInset = 407;
  static constexpr double kEmptyLabelOffset = 91;
  // The login prompt and the one-button alerts.
  static constexpr int kLoginAlertTag = 404;
  static constexpr int kRefusalAlertTag = 405;
  static constexpr char kKickReason[] = "扰乱房间秩序";

  static std::shared_ptr<QVRoomInfoLiteTab> make(RoomContextPtr context,
                                                 RoomFollowState collectionBtnState = RoomFollowState::kNotFollowed);
  QVRoomInfoLiteTab(RoomContextPtr context, RoomFollowState collectionBtnState);
  ~QVRoomInfoLiteTab() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;

  // ---- The room screen's calls -------------------------------------------------------------------
  void loadCollectionBtnStateWithType(RoomFollowState type) override;
  void loadRoomInfo() override;
  void updateTableViewData() override;
  void setDelegate(std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }

  // ---- The room's list changed ----------------------------------------------------------------------
  void onUserListChanged();

  // ---- Table --------------------------------------------------------------------------------------
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- Rows ---------------------------------------------------------------------------------------
  void usersendGiftWithItem(const std::shared_ptr<UserItem>& user) override;
  void usersendTxtWithUserItem(const std::shared_ptr<UserItem>& user) override;
  void forbidUserTalkWithUserItem(const std::shared_ptr<UserItem>& user, RoomUserListTableCell& cell) override;
  void kickUserOutRoomWithUserItem(const std::shared_ptr<UserItem>& user, RoomUserListTableCell& cell) override;
  void selectRowAtCell(RoomUserListTableCell& cell) override;

  // ---- Header -------------------------------------------------------------------------------------
  void saveRoomName() override;
  void reportRoomName() override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  // ---- Portraits ----------------------------------------------------------------------------------
  [[nodiscard]] const std::vector<std::shared_ptr<UserItem>>& portraitRows() const override { return list_.rows(); }
  [[nodiscard]] std::shared_ptr<platform::ui::TableView> portraitTable() const override { return listTableView_; }
  [[nodiscard]] bool isRoomInfoViewAppear() const override { return isRoomInfoViewAppear_; }

  // ---- For the room screen's look and for tests ---------------------------------------------------
  const RoomAudienceList& audience() const { return list_; }
  const std::shared_ptr<platform::ui::TableView>& listTableView() const { return listTableView_; }
  const std::shared_ptr<QVRoomLiteHeaderView>& headerView() const { return headerView_; }
  const std::shared_ptr<RoomUserPortraits>& portraits() const { return portraits_; }
  std::shared_ptr<platform::ui::Label> emptyLabel() const { return emptyLabel_; }
  // The alert shown last (login prompt or refusal) and the report sheet.
  std::shared_ptr<CommandAlertView> lastAlert() const { return lastAlert_.lock(); }
  std::shared_ptr<platform::ui::ActionSheet> reportSheet() const { return reportSheet_; }

 private:
  std::shared_ptr<QVRoomInfoLiteTab> self() { return std::static_pointer_cast<QVRoomInfoLiteTab>(shared_from_this()); }
  std::shared_ptr<QVRoomInfoLiteViewControllerDelegate> delegate() const { return delegate_.lock(); }
  [[nodiscard]] RoomMembers::UserList roomUsers() const;
  void refreshRowsFromRoom();
  void applyTableWork(const RoomAudienceList::TableWork& work);
  void showEmptyLabelIfNeeded(bool empty);
  [[nodiscard]] bool isOwnUser(const UserItem& user) const;
  void showLoginPrompt();
  void showRefusal(const std::string& title);
  void watchManagerActions();
  void reloadRow(int row);
  std::vector<int> visibleRows();

  RoomContextPtr context_;
  std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate_;
  RoomAudienceList list_;
  std::shared_ptr<RoomUserPortraits> portraits_;
  RoomFollowState btnStateType_ = RoomFollowState::kNotFollowed;
  bool isRoomInfoViewAppear_ = false;
  platform::ObserverToken usersChanged_;
  std::shared_ptr<platform::ui::TableView> listTableView_;
  std::shared_ptr<QVRoomLiteHeaderView> headerView_;
  std::shared_ptr<platform::ui::Label> emptyLabel_;
  std::weak_ptr<CommandAlertView> lastAlert_;
  std::shared_ptr<platform::ui::ActionSheet> reportSheet_;
};
