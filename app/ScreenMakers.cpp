#include "ScreenMakers.h"

#include <cstdio>

#include "ChatBoardSources.h"
#include "DiagnosticsWiring.h"
#include "PaymentScreens.h"
#include "account/AccountScreens.h"
#include "account/CommonWebViewController.h"
#include "account/LoginHubViewController.h"
#include "account/UserRegisteredViewController.h"
#include "account/follows/AttentionViewController.h"
#include "account/personal/PersonalCenterPageController.h"
#include "account/personal/PersonalHomeTableCell.h"
#include "account/profile/PersonalInfoViewController.h"
#include "account/settings/SettingsHooks.h"
#include "account/settings/SystemSettingsViewController.h"
#include "activities/ActivityManager.h"
#include "activities/ActivityNewbieTasks.h"
#include "activities/DailyActivityManager.h"
#include "activities/NewTaskManager.h"
#include "activities/NewTaskViewController.h"
#include "activities/lottery/LotteryScreen.h"
#include "activities/lottery/LuckyDrawManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/NetConfiguration.h"
#include "foundation/KuvApplication.h"
#include "gifts/GiftCatalogueForRoom.h"
#include "gifts/GiftResourceFront.h"
#include "gifts/PackageGiftHolder.h"
#include "gifts/animation/AnimationPlayQueue.h"
#include "gifts/animation/GiftPromptBarView.h"
#include "gifts/animation/UserGiftIconFlightView.h"
#include "gifts/flowers/FlowerFlightView.h"
#include "gifts/flowers/FlowerSendPanel.h"
#include "gifts/panel/GiftPanelViewController.h"
#include "gifts/panel/NimbleGiftButton.h"
#include "gifts/song/RequestSongSheet.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeIAPViewController.h"
#include "roomchat/anchor/QVAnchorInfoStrip.h"
#include "roomchat/bundle/LocalChatWebManager.h"
#include "roomchat/input/ChatInputPanel.h"
#include "roomchat/more/QVRoomTabMoreInfoPage.h"
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"
#include "roomkit/ChatPageKeeper.h"
#include "roomkit/DailyActivity.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomPanelMaker.h"
#include "roomkit/RoomRouter.h"
#include "roomkit/RoomStores.h"
#include "roomkit/WalletReturn.h"
#include "screens/GuidePages.h"
#include "shell/ShellScreens.h"
#include "shell/VisitHistoryForRoom.h"
#include "shell/history/BrowsingHistoryViewController.h"
#include "shell/messages/MessageViewController.h"
#include "shell/push/ShellAppHooks.h"
#include "shell/search/SearchViewController.h"
#include "shell/start/AppDelegate.h"
#include "shell/start/PurchaseHooks.h"
#include "shell/terms/GuidanceViewController.h"
#include "shell/version/VersionCheckManager.h"
#include "shell/web/IndexWebViewController.h"

void installScreenMakers() {
  // The stores the room reads.
  RoomStores::shared().giftCatalogue = makeGiftCatalogueForRoom();
  RoomStores::shared().visitHistory = makeVisitHistoryForRoom();
  RoomStores::shared().giftResources = GiftResourceFront::sharedManager();
  RoomStores::shared().packageGifts = PackageGiftHolder::make(
      {.send = [](int64_t goods, int32_t base, int32_t count,
                  int64_t to) { QVLiveManager::manager()->presentDailyVotesGoodsWithGoodId(goods, base, count, to); },
       .iconCachePath =
           [](const std::string& url) { return ImageFakeDownloadCache::sharedCache().pathToStoreCachedImage(url); }});
  // The home index's web pages.
  ShellScreens::shared().indexWebPage = [](const std::string& url) { return IndexWebViewController::make(url); };
  // A banner's activity page; the home hears the user leave it.
  ShellScreens::shared().activityPage = [](const std::string& url, const QVActivityItem& item,
                                           const std::optional<std::string>& activityId,
                                           const std::weak_ptr<CommonWebViewControllerDelegate>& delegate) {
    auto page = CommonWebViewController::make(url, item, activityId);
    page->setDelegate(delegate);
    return page;
  };
  // The notices tab.
  ShellScreens::shared().messages = [] { return MessageViewController::make(); };
  // A room push switches the open room screen in place.
  ShellAppHooks::shared().isRoomScreen = [](const platform::ui::ViewController& screen) {
    return dynamic_cast<const QVLiveRoomViewController*>(&screen) != nullptr;
  };
  ShellAppHooks::shared().switchRoom = [](platform::ui::ViewController& screen,
                                          const std::shared_ptr<QVRoomItem>& room) {
    if (auto* open = dynamic_cast<QVLiveRoomViewController*>(&screen)) open->loadingPushNotificationRoomItem(room);
  };
  // The wallet's return address (its scheme only).
  ShellAppHooks::shared().walletReturn = [](const std::string& url) {
    const bool handled = handleWalletReturnURL(url);
    if (handled) std::printf("kuvkuv: the wallet's return arrived\n");
    return handled;
  };
  // Search and the browsing history.
  ShellScreens::shared().search = [] { return SearchViewController::make(); };
  ShellScreens::shared().browsingHistory = [] { return BrowsingHistoryViewController::make(); };
  AccountScreens::shared().personalInfo = [] { return PersonalInfoViewController::make(); };
  ShellScreens::shared().personalCenter = [](bool recommend) { return PersonalCenterPageController::make(recommend); };
  // The developer pages' sources (debug builds).
  installDiagnosticsSources();
  // The activities: the activity list (banners, the room's recharge prompts), the daily activity.
  RoomActivities::shared().activityManager = ActivityManager::sharedManager();
  DailyActivity::shared() = DailyActivityManager::sharedManager();
  RoomActivities::shared().newTaskManager = NewTaskManager::sharedManager();
  // The lottery's switches and badge, followed from the first init answer on.
  RoomActivities::shared().lotteryManager = LuckyDrawManager::sharedLotteryManager();
  // The lottery screen, from the room's more tab and from the personal centre.
  RoomRouter::shared().lottery = [](const LotteryRoute&) -> RoomRouter::ScreenPtr {
    return LotteryScreen::make(LuckyDrawManager::sharedLotteryManager());
  };
  AccountScreens::shared().drawForPrize = [] { return LotteryScreen::make(LuckyDrawManager::sharedLotteryManager()); };
  NewbieTasks::shared() =
      std::make_shared<ActivityNewbieTasks>(ActivityManager::sharedManager(), NewTaskManager::sharedManager());
  NewTaskViewController::setFirstRoomSource([] {
    const auto app = AppDelegate::shared();
    return app ? app->firstRoomItem() : std::nullopt;
  });
  // The chat boards' page, kept by start-up.
  ChatPageKeeper::shared() = LocalChatWebManager::sharedInstance();

  // The room's panels: every maker is installed here (the room screen makes each of them).
  auto& panels = RoomPanelMaker::shared();
  panels.roomInfoTab = [](const RoomContextPtr& context) { return QVRoomInfoLiteTab::make(context); };
  panels.anchorStrip = [](const RoomContextPtr& context, const std::shared_ptr<QVRoomItem>& room) {
    return QVAnchorInfoStrip::make(context, room);
  };
  panels.moreTab = [](const RoomContextPtr& context, const std::string& roomId) {
    return QVRoomTabMoreInfoPage::make(context, roomId);
  };

  panels.animationPlayManager = [](const auto& puzzleRoot, const auto& gifRoot) {
    return AnimationPlayQueue::make(puzzleRoot, gifRoot);
  };
  panels.userGiftAnimationView = [](const auto& frame) { return std::make_shared<UserGiftIconFlightView>(frame); };
  panels.promptBar = [] { return GiftPromptBarView::loadFromLayout(); };
  panels.giftPanel = [](const RoomContextPtr& context) { return GiftPanelViewController::make(context); };
  panels.nimbleGiftPanel = [](const RoomContextPtr& context) { return NimbleGiftButton::make(context); };
  panels.flowerSendPanel = [](const RoomContextPtr& context) { return FlowerSendPanel::make(context); };
  panels.flowerImageView = [](const auto& image, auto size) { return FlowerFlightView::make(image, size); };
  panels.requestSongSheet = [](const RoomContextPtr& context) { return RequestSongSheet::make(context); };

  RoomPanelMaker::shared().chatBoard = [](const RoomContextPtr& room,
                                          bool isPublic) -> std::shared_ptr<QVLiveChatWebViewController> {
    return LiveChatWebBoard::make(room, isPublic, liveRoomChatBoardSources());
  };
  RoomPanelMaker::shared().chatPanel = [](const RoomContextPtr& room) -> std::shared_ptr<QVChatViewController> {
    return ChatInputPanel::make(room);
  };
  // The screens a room panel opens.
  auto& routes = RoomRouter::shared();
  // The registration page and the in-app web page the chat boards' links open.
  routes.registration = [](const RegisterRoute& r) -> RoomRouter::ScreenPtr {
    return UserRegisteredViewController::make(r.enterLocationType);
  };
  routes.webPage = [](const WebPageRoute& r) -> RoomRouter::ScreenPtr {
    return CommonWebViewController::makeWithTitle(r.url, r.title);
  };
  // The login hub, wherever it is opened.
  routes.login = [](const LoginRoute& r) -> RoomRouter::ScreenPtr {
    return LoginHubViewController::make(r.pushType, r.canDragBackType, r.delegate, r.remindDelegate);
  };
  ShellScreens::shared().remindLogin = [](RemindLoginViewController::PushType pushType,
                                          RemindLoginViewController::DragBack canDragBackType,
                                          const std::weak_ptr<LoginSuccessDelegate>& delegate) {
    return LoginHubViewController::make(pushType, canDragBackType, delegate, {});
  };
  // The coin list where the entry rule says in-app purchase; installPaymentScreens adds the chooser.
  routes.recharge = [](const RechargeRoute& route) -> RoomRouter::ScreenPtr {
    if (route.entry == RechargeRoute::Entry::kInAppPurchase) {
      return RechargeIAPViewController::make(route.roomId, route.anchorIds);
    }
    return nullptr;
  };
  // The payment-mode chooser and the screens the recharge screens open.
  installPaymentScreens();
  // Start-up's price list and the main screen's delivery of undone purchases.
  PurchaseHooks::shared().updatePaymentAmountData = [] {
    PaymentAmountManager::sharedInstance()->updatePaymentAmountData();
  };
  PurchaseHooks::shared().checkUncompletedIAP = [] { QVIAPManager::sharedInstance()->checkUncompletedIAP(); };
  // The guide pages the version information page shows again.
  GuidePages::shared().make = [] { return std::make_shared<GuidanceViewController>(); };
  // The personal centre's follows and settings; the settings read the version check.
  AccountScreens::shared().attention = [] { return AttentionViewController::make(); };
  AccountScreens::shared().systemSettings = [] {
    return SystemSettingsViewController::make(KuvApplication::channelId());
  };
  SettingsHooks::shared().haveNewVersion = [] {
    return VersionCheckManager::shareVersionCheckManager()->haveNewVersion();
  };
  SettingsHooks::shared().storePageUrl = [] {
    return VersionCheckManager::shareVersionCheckManager()->storeUrlFor(
        NetConfiguration::sharedNetConfig().versionCheck().appID);
  };
  // The update button of the settings' (and the personal centre's) rows opens the store page.
  PersonalHomeTableCell::storePageOpener() = [](const std::string& appId) {
    VersionCheckManager::shareVersionCheckManager()->getAppUrlWithAppID(appId);
  };
}
