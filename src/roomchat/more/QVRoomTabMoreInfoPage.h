#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/RequestItem.h"
#include "dataservice/RoomFansItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "roomchat/more/QVFansListAlertView.h"
#include "roomkit/MoreTab.h"
#include "roomkit/RoomContext.h"
#include "screens/CommandAlertView.h"

// The room's "more" tab (layout "QVRoomTabMoreInfoViewController"): a grid of up to six buttons —
// song request, red diamond, recharge, the fans list, the service centre and the lucky draw.
// Most hand the tap to the room screen; the page itself keeps the room's fans list (the stored
// answer first, the server when that has no rows) and shows it in the fans pop, opens the lucky
// draw (back to the one already on the navigation stack, if any), and keeps the lucky-draw
// button and its badge in step with the lottery's switches. Main thread only.
class QVRoomTabMoreInfoPage : public QVRoomTabMoreInfoViewController,
                              public QVFansListAlertViewDelegate,
                              public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVRoomTabMoreInfoViewController";
  // The buttons' tags: song request first, the lucky draw last; the four between in the order
  // the layout gives them (here red diamond, recharge, fans list, service centre).
  static constexpr int kRequestSongTag = 10001;
  static constexpr int kFirstGridTag = 10002;
  static constexpr int kRowPitchTag = 10005;
  static constexpr int kLuckyDrawTag = 10006;
  static constexpr int kLoginAlertTag = 404;
  // The grid: three columns 100 points apart, the first at x 20.
  static constexpr int kColumns = 3;
  static constexpr double kColumnPitch = 100;
  static constexpr double kFirstColumnX = 20;
  // The fans pop's slides and the backdrop's fades.
  static constexpr double kPopShowSeconds = 0.5;
  static constexpr double kPopHideSeconds = 0.6;
  static constexpr double kBackdropShowSeconds = 3.0;
  static constexpr double kBackdropHideSeconds = 1.0;
  static constexpr double kBackdropAlpha = 0.6;
  static constexpr int kBackdropGrey = 83;
  // The pop rests this far below (screen height - its height), and never above this.
  static constexpr double kPopRestOffset = 10;
  static constexpr double kPopHighestTop = -50;

  static std::shared_ptr<QVRoomTabMoreInfoPage> make(RoomContextPtr context, const std::string& roomId);
  QVRoomTabMoreInfoPage(RoomContextPtr context, std::string roomId);

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The room screen's calls -------------------------------------------------------------------
  void loadLayoutWithEnableRqSongButton(bool enable) override;
  void setDelegate(std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }

  // ---- Buttons ------------------------------------------------------------------------------------
  void onClickRequestSongBtn();
  void onClickRedDiamondBtn();
  void onClickRechargeBtn();
  void onClickFansListBtn();
  void onClickServiceCenterBtn();
  void drawPrizeBtnClick();
  void tapToDisAppearFansAlertView() override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  void showLoginAlert();

  // ---- Fans list ----------------------------------------------------------------------------------
  // The stored answer first; the server when it has no rows (or there is none).
  void readFansListFromCache();
  void readFansListFromServer();

  // ---- Lottery ------------------------------------------------------------------------------------
  void updateLuckyDrawButton();
  void updateLuckyDrawBadge();

  // ---- For the room screen's look and for tests ---------------------------------------------------
  std::shared_ptr<platform::ui::Button> buttonWithTag(int tag);
  const std::vector<RoomFansItem>& fansListDataArray() const { return fansListDataArray_; }
  const std::shared_ptr<QVFansListAlertView>& fansListView() const { return fansListView_; }
  const std::shared_ptr<platform::ui::ImageView>& hotBadgeImageView() const { return hotBadgeImageView_; }

 private:
  std::shared_ptr<QVRoomTabMoreInfoPage> self() {
    return std::static_pointer_cast<QVRoomTabMoreInfoPage>(shared_from_this());
  }
  std::shared_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void showFansListView();
  void placeBadge();

  RoomContextPtr context_;
  std::string roomId_;
  std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate_;
  std::vector<RoomFansItem> fansListDataArray_;
  std::shared_ptr<QVFansListAlertView> fansListView_;
  std::shared_ptr<platform::ui::Button> fansListButton_;
  std::shared_ptr<platform::ui::ImageView> hotBadgeImageView_;
  std::vector<platform::ObserverToken> observers_;
};
