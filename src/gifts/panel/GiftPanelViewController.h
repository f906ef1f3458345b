/*
 * Declares the controller that joins gift tabs, receiver, count and send checks in one sheet. The
 * tab strip, grids, pick list, tip and alert report back through the delegate overrides, and the
 * layout's controls through the actions that take a Control. What the user picks is held in shared
 * fields for gift, receiver, count and tab, the same facts that GiftSendChain needs to decide a
 * send. The quick-gift button enters from outside with a gift and count of its own. View pointers
 * start null, so this state can exist before there is a view to show it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "gifts/panel/GiftPanelServices.h"
#include "gifts/panel/GiftPanelTabs.h"
#include "gifts/panel/GiftSendChain.h"
#include "gifts/panel/QVGiftPannel.h"
#include "gifts/panel/RoomGiftSheet.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "roomkit/GiftPanel.h"
#include "roomkit/QVUserListPopView.h"
#include "roomkit/RoomContext.h"
#include "screens/AsyncImageView.h"
#include "screens/CommandAlertView.h"
#include "screens/QVSlideSwitchView.h"

// The gift sheet of the room (layout "QVGiftViewController"): the category tabs and the package
// tab over pages of gifts, the receiver with its pick list, the count sheet (twelve counts and a
// typed one), the chosen gift, the coin balance with the recharge button, and the send button
// with its chain of checks (GiftSendChain). A catalogue send goes to the room and locks the
// button for 1.5 s; a package send goes to the package holder and locks it until the package
// changes. Once the room reports the user's own send (same sender, same gift), the panel
// announces it for the quick-gift button (GiftSendEvents.h). Main thread only; made with make().
class GiftPanelViewController
    : public RoomGiftSheet<GiftPanelViewController, QVGiftViewController, QVGiftViewControllerDelegate>,
      public QVSlideSwitchViewDelegate,
      public QVGiftPannelDelegate,
      public QVUserListPopViewContentDelegate,
      public platform::ui::PopTipViewDelegate,
      public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVGiftViewController";
  static constexpr double kGiftPannelHeight = 220;
  static constexpr double kTabStripHeight = 30;
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kCountSheetSeconds = 0.3;
  static constexpr double kCountSheetOpenY = -25;
  static constexpr double kSendLockSeconds = 1.5;
  static constexpr double kMaskFadeSeconds = 0.2;
  static constexpr int kMaskTag = 101;
  static constexpr platform::ui::Rect kPickListFrame{0, 0, 130, 150};
  // Reads "please choose a gift"; the next text reads "chosen".
  static constexpr char kChooseGiftText[] = "请选择礼物";
  static constexpr char kChosenGiftText[] = "已选择";

  // During construction no shared_ptr owns the panel yet, so no weak reference to it can be handed
  // to a callback. Code that needs one has to run after the constructor has returned.
  GiftPanelViewController(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services);
  ~GiftPanelViewController() override;

  // Returns a reference, so the table has to outlive the call; NimbleGiftButton meets the same
  // contract with a function-local static.
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The room screen's calls -------------------------------------------------------------------
  void loadWealtyInfo() override;
  void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) override;
  void loadUserSelectInfo() override;
  void setControllerType(ReceiverSource type) override;
  void animationContentViewWithVisibility(bool visible) override;
  bool inputGiftNumberResignFirstResponder() override;
  // Storing is on from the start, so a caller needs this only to turn it off or on again.
  void setNeedStoreToLocalDB(bool on) override { needStoreToLocalDB_ = on; }
  // The one-tap entry: NimbleGiftButton passes the gift rebuilt from its store and the stored
  // count cut to 32 bits. The count is 0 when the stored text holds no number, and GiftSendChain
  // refuses such a count as kBadCount.
  void onReceivedNimbleGiftClickWithItem(const GiftItem& gift, int32_t count) override;

  // ---- Actions -----------------------------------------------------------------------------------
  void onSendGift(platform::ui::Control& sender);
  void onRecharge(platform::ui::Control& sender);
  void onShowUserListView(platform::ui::Control& sender);
  void onSwitchNumberSelectPannel(platform::ui::Control& sender);
  // One handler serves the count buttons, so the sender's tag tells them apart.
  // GiftCounts::buttonWithTag gives the count for tags 401 to 412, for example 405 gives 66; tag
  // 413 has no entry there because its count is typed.
  void onNumberSelectButtonClick(platform::ui::Control& sender);
  void onClickCloseGiftPanelButton(platform::ui::Control& sender);
  void onTapToHideGiftView(platform::ui::Control& sender);
  // The send chain itself (the send button's action runs it).
  void sendSelectedGift();
  // The panel's tabs again (the catalogue changed).
  void loadGiftPannel();

  // ---- Delegates ---------------------------------------------------------------------------------
  std::size_t numberOfTab(QVSlideSwitchView& view) override;
  // Hands ownership to the caller: grids_ keeps weak references only, so a grid that nobody else
  // holds is destroyed and its entry expires.
  std::shared_ptr<platform::ui::ViewController> viewOfTab(QVSlideSwitchView& view, std::size_t index) override;
  void didselectTab(QVSlideSwitchView& view, std::size_t index) override;
  void didselectSameTab(QVSlideSwitchView& view, std::size_t index) override;
  void qvGiftPannelSelectGiftItem(QVGiftPannel& grid, const GiftItem& gift) override;
  // The index is signed here while selectTab takes std::size_t. One step left of 0 is -1, which
  // becomes a huge index when converted, so the bounds have to be tested before the conversion.
  void qvGiftPannelSelectLeftEdge(QVGiftPannel& grid, int64_t viewIndex) override;
  void qvGiftPannelSelectRightEdge(QVGiftPannel& grid, int64_t viewIndex) override;
  void qvGiftPannelDidClicked() override;
  void didSelectedRowUserItem(const PickUser& user) override;
  void popTipViewWasDismissedByUser(platform::ui::PopTipView& popTipView) override;
  // Alerts differ by tag: the two nobility refusals carry 10001, a short package 10002, and the
  // one-button refusals 0. The index alone does not tell which question was answered.
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  // ---- State, for the room's look and for tests ----------------------------------------------------
  [[nodiscard]] const std::vector<GiftTab>& tabs() const { return tabs_; }
  [[nodiscard]] const std::optional<GiftItem>& selectedGiftItem() const { return selectedGiftItem_; }
  [[nodiscard]] const std::shared_ptr<const UserItem>& selectedUserItem() const { return selectedUserItem_; }
  [[nodiscard]] int64_t selectedPresentGiftNumber() const { return selectedPresentGiftNumber_; }
  [[nodiscard]] int buttonStatusNumber() const { return buttonStatusNumber_; }
  [[nodiscard]] bool numberSelectPannelIsShow() const { return numberSelectPannelIsShow_; }
  [[nodiscard]] bool isInputingGiftNumber() const { return isInputingGiftNumber_; }
  [[nodiscard]] bool inSendBlock() const { return inSendBlock_; }
  [[nodiscard]] ReceiverSource controllerType() const { return controllerType_; }
  [[nodiscard]] const std::string& userKuvCoinNumber() const { return userKuvCoinNumber_; }
  [[nodiscard]] const std::string& sendGiftTotalCoinNumber() const { return sendGiftTotalCoinNumber_; }
  [[nodiscard]] const std::shared_ptr<QVSlideSwitchView>& slideSwitchView() const { return slideSwitchView_; }
  // The grid of tab `index` once built.
  [[nodiscard]] std::shared_ptr<QVGiftPannel> gridOfTab(std::size_t index) const;
  [[nodiscard]] std::optional<std::size_t> selectedTab() const { return selectedTab_; }
  [[nodiscard]] const std::shared_ptr<CommandAlertView>& lastAlert() const { return lastAlert_; }
  [[nodiscard]] const std::shared_ptr<QVUserListPopView>& userListPopView() const { return userListPopView_; }
  // The view getters return a shared_ptr copy. It is null while the view is not set, and a caller
  // that keeps it keeps the view alive beyond the panel.
  [[nodiscard]] std::shared_ptr<platform::ui::Button> presentButton() const { return presentButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> userSelectButton() const { return userSelectButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> selectGiftNumberLabel() const { return selectGiftNumberLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> selectedUserNameLabel() const { return selectedUserNameLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> selectGiftAlertLabel() const { return selectGiftAlertLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> selectedGiftNameLabel() const { return selectedGiftNameLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> wealthValueLabel() const { return wealthValueLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> wealthInfoHolderView() const { return wealthInfoHolderView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> contentView() const { return contentView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> numberSelectView() const { return numberSelectView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::TextField> hiddenTextField() const { return hiddenTextField_; }
  // The empty catalogue's picture, once shown.
  [[nodiscard]] std::shared_ptr<platform::ui::ImageView> loadFailedImageView() const { return loadFailedImageView_; }

 private:
  // Locks the weak delegate anew at each call. The result is null once the delegate is gone, so
  // test it, and hold it in a local for as long as it is used.
  [[nodiscard]] std::shared_ptr<QVGiftViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void observe() override;
  void askActivities();
  // Tabs and grids.
  void showTabs(const std::vector<GiftItem>& categories);
  // The list is returned by value, so a grid that receives it does not follow later catalogue
  // changes; those need the tabs loaded again through loadGiftPannel.
  [[nodiscard]] std::vector<GiftItem> giftsOfTab(const GiftTab& tab) const;
  void selectTab(std::size_t index, bool animated);
  void showEmptyCatalogue();
  void onPackageGiftsChanged();
  // The chosen gift and the send button.
  void loadGiftInfoWithGiftItem(const std::optional<GiftItem>& gift);
  void loadSendButtonEnableStatus();
  void removeSendBlock();
  // Receivers.
  void closeUserPopList(bool animated);
  void setUserSelectButtonImages();
  void onContactUserListChanged();
  // Counts.
  void setCount(int64_t count);
  void closeCountSheet();
  void moveCountSheet(bool open);
  // Pictures go by a button's imageSet, not by its count: 1, 5 and 10 share set 1, while 33, 66
  // and 99 share set 99.
  void refreshCountButtonImages();
  // GiftCounts::typedCount reads such text: with the default cap "12000" becomes 9999, while empty
  // text becomes 0, a count the send chain refuses.
  void onTypedCountChanged();
  void keyboardWillShow(const platform::ui::Rect& beginFrame);
  void keyboardWillHide();
  // Sending.
  void showSendAlert(const GiftSendAlert& alert);
  // Reports about other senders or gifts can come while an own send is pending. Without the match
  // on both, the quick-gift button would remember a gift the user did not send.
  void onPresentGoods(const platform::UserInfo& event);
  [[nodiscard]] std::string availableMicUserIDs() const;

  // The receiver comes from the pick list until setControllerType names another source.
  ReceiverSource controllerType_ = ReceiverSource::kChosenFromList;
  // Empty means no gift is chosen, which the send chain answers with kNoGift before it looks at
  // receiver or count.
  std::optional<GiftItem> selectedGiftItem_;
  // Null means no receiver. The item is const because it is shared with its other holders and must
  // not be edited through the panel.
  std::shared_ptr<const UserItem> selectedUserItem_;
  // Starts at 1 to agree with buttonStatusNumber_, whose tag 401 stands for a count of 1; change
  // one without the other and the marked button no longer fits the count. It has 64 bits because
  // GiftCounts::totalPrice multiplies in that width: 9999 gifts at 300000 make 2999700000, more
  // than int32_t holds.
  int64_t selectedPresentGiftNumber_ = 1;
  std::vector<std::shared_ptr<const UserItem>> contactUserList_;
  std::vector<GiftTab> tabs_;
  // Empty means no tab is selected, which a plain index could not tell from the first tab, index
  // 0.
  std::optional<std::size_t> selectedTab_;
  // Weak, so the panel does not keep grids alive; lock an entry and test it before use.
  std::vector<std::weak_ptr<QVGiftPannel>> grids_;
  std::weak_ptr<QVGiftPannel> giftPannel_;
  int buttonStatusNumber_ = GiftCounts::kFirstTag;
  bool numberSelectPannelIsShow_ = false;
  bool isAnimation_ = false;
  bool isInputingGiftNumber_ = false;
  bool userSelectPanelIsShow_ = false;
  std::string userKuvCoinNumber_;
  bool needStoreToLocalDB_ = true;
  bool isGiftSendSuccess_ = false;
  bool isFromNimbleGift_ = false;
  bool isFromNimbleGift_ForTips_ = false;
  // GiftSendFacts has no field for this lock, so GiftSendChain::decide cannot see it. It must be
  // tested apart from the chain, or a second tap would pass the same checks again.
  bool inSendBlock_ = false;
  std::string sendGiftTotalCoinNumber_;
  // The own send awaiting the room's report: the gift and its count.
  std::optional<std::pair<GiftItem, int64_t>> pendingAnnouncement_;
  uint64_t balanceGeneration_ = 0;
  uint64_t tabsGeneration_ = 0;

  // The views from here on are null until they are bound or created, so code that may run before
  // the view has loaded must test them.
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::View> giftSelectView_;
  std::shared_ptr<platform::ui::View> pannelHolderView_;
  std::shared_ptr<platform::ui::View> userSelectView_;
  std::shared_ptr<platform::ui::View> numberSelectView_;
  std::shared_ptr<platform::ui::Label> selectedUserNameLabel_;
  std::shared_ptr<platform::ui::Button> userSelectButton_;
  std::shared_ptr<platform::ui::Button> numberSelectButton_;
  std::shared_ptr<platform::ui::Label> selectGiftNumberLabel_;
  std::shared_ptr<platform::ui::TextField> hiddenTextField_;
  std::shared_ptr<platform::ui::Button> presentButton_;
  std::shared_ptr<platform::ui::View> wealthContentView_;
  std::shared_ptr<platform::ui::View> wealthInfoHolderView_;
  std::shared_ptr<platform::ui::Label> wealthValueLabel_;
  std::shared_ptr<platform::ui::Label> wealthUnitLabel_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<platform::ui::Label> selectGiftAlertLabel_;
  std::shared_ptr<AsyncImageView> selectGiftPreviewImageView_;
  std::shared_ptr<platform::ui::Label> selectedGiftNameLabel_;
  std::shared_ptr<platform::ui::Button> rechargeButton_;
  std::shared_ptr<platform::ui::Button> closeButton_;
  std::shared_ptr<platform::ui::Control> backgroundControl_;
  std::shared_ptr<platform::ui::ImageView> loadFailedImageView_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> waitingIndicator_;
  std::shared_ptr<QVSlideSwitchView> slideSwitchView_;
  std::shared_ptr<QVUserListPopView> userListPopView_;
  // A strong reference, so the alert outlives the call that showed it and can still be inspected
  // afterwards.
  std::shared_ptr<CommandAlertView> lastAlert_;
};
