/*
 * Declares a room sheet that gathers three things before it can act: a receiver, a gift and a
 * balance. They arrive through separate calls and may each be missing, so each has its own empty
 * value: a null pointer, an empty optional and -1. The public load methods fill them, the button
 * actions use them, and the getters expose them read-only. The view members are outlets named in
 * layoutBindings() and stay null until the layout is loaded, so code that can run earlier has to
 * test them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "gifts/panel/RoomGiftSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/Switch.h"
#include "roomkit/QVUserListPopView.h"
#include "roomkit/RequestSongSheet.h"
#include "screens/CommandAlertView.h"

// The song-request sheet (layout "QVRequestSongViewController"): a request is paid with one
// catalogue gift named by the server's configuration, sent to a performer on a microphone, who
// then answers in private chat. It shows the price, the coin balance and the receiver (picked
// from the room's gift receivers); a short or unknown balance goes to the room's recharge
// prompt. The content slides up from the bottom of the holder and down again when it closes.
// Main thread only; made with make().
class RequestSongSheet
    : public RoomGiftSheet<RequestSongSheet, QVRequestSongViewController, QVRequestSongViewControllerDelegate>,
      public QVUserListPopViewContentDelegate,
      public platform::ui::PopTipViewDelegate,
      public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVRequestSongViewController";
  // Used for both the opening and the closing slide.
  static constexpr double kSlideSeconds = 0.5;
  static constexpr platform::ui::Rect kPickListFrame{0, 0, 155, 150};
  static constexpr int kLackOfChargeAlertTag = 101;
  static constexpr char kAlertTitle[] = "温馨提示";
  static constexpr char kNoReceiverMessage[] = "请先选择点歌对象";
  static constexpr char kOffMicMessage[] = "点歌失败，用户已下麦";
  static constexpr char kUnavailableMessage[] = "点歌功能暂不可用，请稍后再试";

  // Public because make() creates the sheet through std::make_shared. A sheet constructed directly
  // would not have observe() called and would miss recharges and changes of the member list.
  RequestSongSheet(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services);

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void attachWithAnimationToHolderView(const std::shared_ptr<platform::ui::View>& holder) override;
  // Also called by the cancel button and after a request was sent; it does nothing before the view
  // is loaded.
  void detachWithAnimationFromHolderView();

  void onCancelBtnPressed(platform::ui::Control& sender);
  void onShowUserListBtnPressed(platform::ui::Control& sender);
  void onRequestSongBtnPressed(platform::ui::Control& sender);
  void onRechargeBtnPressed(platform::ui::Control& sender);

  void loadUserSelectInfo();
  // Null is allowed and means that no receiver is chosen.
  void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user);
  void loadRequestSongGiftInfo();
  void requestUserWealthyInfo();
  // True if the id is that of the left, the right or the current microphone's user.
  [[nodiscard]] bool userExistOnMicWithUserId(const std::string& userId) const;

  void didSelectedRowUserItem(const PickUser& user) override;
  void popTipViewWasDismissedByUser(platform::ui::PopTipView& popTipView) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] double availableCharge() const { return availableCharge_; }
  [[nodiscard]] const std::shared_ptr<const UserItem>& selectedUserItem() const { return selectedUserItem_; }
  [[nodiscard]] const std::optional<GiftItem>& requestSongGiftItem() const { return requestSongGiftItem_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> wealthyInfoLabel() const { return wealthyInfoLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> userNameLabel() const { return userNameLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> instrucionTextView() const { return instrucionTextView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> contentHolderView() const { return contentHolderView_; }
  // Null until the first alert. It is not cleared when an alert closes, only replaced by the next
  // one.
  [[nodiscard]] const std::shared_ptr<CommandAlertView>& lastAlert() const { return lastAlert_; }
  [[nodiscard]] bool isShowingUserPopList() const { return isShowingUserPopList_; }

 private:
  // Private here, yet make() can call it, because it does so through the base class, where access
  // is decided by the base's declaration.
  void observe() override;
  void showAlert(const std::string& message);
  void setSelectUserButtonImg();
  void popTargetTableView();

  // The order counts: the first entry becomes the receiver when the list is loaded. The pick list
  // is made from the same entries.
  std::vector<std::shared_ptr<const UserItem>> contactUserList_;
  std::shared_ptr<const UserItem> selectedUserItem_;
  std::optional<GiftItem> requestSongGiftItem_;
  // In coins; -1 until a balance has been received. A later request that brings no coins leaves
  // the last amount in place.
  double availableCharge_ = -1;
  // Changes together with userListPopView_, and setSelectUserButtonImg() has to follow each change
  // or the button shows the wrong picture.
  bool isShowingUserPopList_ = false;
  // Goes up by one with each balance request. An answer carries the number of its request and is
  // ignored unless that is still the newest.
  uint64_t balanceGeneration_ = 0;
  std::shared_ptr<platform::ui::View> contentHolderView_;
  std::shared_ptr<platform::ui::Label> wealthyInfoLabel_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadWealthyInfoActivityIndicatorView_;
  std::shared_ptr<platform::ui::Label> userNameLabel_;
  std::shared_ptr<platform::ui::Label> instrucionTextView_;
  std::shared_ptr<platform::ui::Button> userSelectButton_;
  // Set only while the pick list is open; each opening makes a new one from the current receivers.
  std::shared_ptr<QVUserListPopView> userListPopView_;
  std::shared_ptr<CommandAlertView> lastAlert_;
};
