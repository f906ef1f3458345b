/*
 * Runs a web page inside the home index, driven by its first address, by notifications and by
 * links in the page. Addresses given to the screen go through loadPage, which remembers them so
 * that the retry button can load the latest one again. Before a request goes on to the base class,
 * shouldStartLoadWithRequest removes an old retry button and acts on in-app links. The waiting
 * indicator starts with the view and with each load, and ends on a failure or on the failed
 * category list.
 */
#include "shell/web/IndexWebViewController.h"

#include "dataservice/QVRoomItem.h"
#include "foundation/CustomUrlItem.h"
#include "foundation/CustomUrlManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"

namespace ui = platform::ui;

namespace {

// The retry button: 56 x 57 pt, 132 pt from the left, 140 pt down.
constexpr ui::Rect kRetryFrame{132, 140, 56, 57};

bool isLoadableAddress(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "ftp://"}) {
    if (url.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

bool isDigits(const std::string& text) {
  // Without this an empty text would pass, as the loop would find no wrong character.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<IndexWebViewController> IndexWebViewController::make(std::string url) {
  auto screen = std::shared_ptr<IndexWebViewController>(new IndexWebViewController(std::move(url)));
  // observe() calls shared_from_this(), which works only once a shared_ptr owns the screen, so it
  // can't run in the constructor.
  screen->observe();
  return screen;
}

IndexWebViewController::IndexWebViewController(std::string url)
    : BaseUIWebViewController(kLayoutName), url_(std::move(url)) {}

void IndexWebViewController::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto self = std::static_pointer_cast<IndexWebViewController>(shared_from_this());
  failObservation_ = center.observe(
      GotCategoryListFailNotification, nullptr,
      platform::bindWeak(self, [](IndexWebViewController& s, const platform::Notification&) { s.hideWaitingHUD(); }));
  loadObservation_ = center.observe(kLoadAppointUrlNotification, nullptr,
                                    platform::bindWeak(self, &IndexWebViewController::receiveLoadUrlNotication));
}

void IndexWebViewController::viewDidLoad() {
  BaseUIWebViewController::viewDidLoad();
  showWaitingHUD();
  checkNetState();
  // With an empty address nothing loads until a notification brings one.
  if (!url_.empty()) loadPage(url_);
}

void IndexWebViewController::viewWillAppear(bool animated) {
  BaseUIWebViewController::viewWillAppear(animated);
  webView()->setFrame(view()->bounds());
  // Done at each appearance: the web view takes the current bounds and is added again only if it
  // sits in another view or in none.
  if (webView()->superview() != view()) view()->addSubview(webView());
}

void IndexWebViewController::loadPage(const std::string& url) {
  failedRequestUrlString_ = url;
  // While this is set, addLoginInfoToCookie doesn't refresh. Cookies rebuilt during loadRequest
  // therefore don't start a second load inside the first.
  inLoad_ = true;
  loadRequest(url);
  inLoad_ = false;
}

void IndexWebViewController::addLoginInfoToCookie() {
  BaseUIWebViewController::addLoginInfoToCookie();
  if (!inLoad_) refresh();
}

void IndexWebViewController::receiveLoadUrlNotication(const platform::Notification& notification) {
  const auto text = [&](const char* key) -> const std::string* {
    const auto it = notification.userInfo.find(key);
    // The pointer form of any_cast gives null for a value that isn't a std::string, so a wrong
    // type counts as an absent key instead of throwing.
    return it == notification.userInfo.end() ? nullptr : std::any_cast<std::string>(&it->second);
  };
  // The key's presence decides: even an empty script is run and ends the handling here.
  if (const auto* script = text(kNoticeKey_JS)) {
    webView()->stringByEvaluatingJavaScriptFromString(*script);
    return;
  }
  if (const auto* url = text(kNoticeKey_Url); url && isLoadableAddress(*url)) loadPage(*url);
}

bool IndexWebViewController::shouldStartLoadWithRequest(ui::WebView& webView, const ui::URLRequest& request,
                                                        ui::WebViewNavigationType type) {
  // The button is found by its tag, as no member holds it. A new request makes the former failure
  // obsolete.
  if (auto retry = webView.viewWithTag(kRetryButtonTag)) retry->removeFromSuperview();
  const auto link = CustomUrlManager::seperateUrlWithUrl(request.url);
  // For an address that isn't an in-app link the map is empty, and valueOf answers an empty string
  // for every key.
  const auto& values = link ? link->customUrlDict : std::map<std::string, std::string>{};
  const auto valueOf = [&](const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  };
  if (CustomUrlManager::isValidAction(CustomUrlActionAccountPage, link) && valueOf(CustomUrlKeyTarget) == "2") {
    // The maker may be unset or give no screen; then nothing is pushed.
    if (const auto& maker = ShellScreens::shared().remindLogin) {
      if (auto hub = maker(RemindLoginViewController::PushType::kScreen, RemindLoginViewController::DragBack::kOn, {}))
        customPushViewController(hub);
    }
  } else if (CustomUrlManager::isValidAction(CustomUrlActionEnterRoom, link)) {
    // Room ids are decimal numbers; anything else enters nothing.
    const std::string roomId = valueOf(CustomUrlKeyRoomId);
    if (isDigits(roomId)) {
      auto room = std::make_shared<QVRoomItem>();
      room->roomId = roomId;
      enterLiveRoomWithRoomItem(room, std::nullopt);
    }
  }
  return BaseUIWebViewController::shouldStartLoadWithRequest(webView, request, type);
}

void IndexWebViewController::webViewDidStartLoad(ui::WebView& webView) {
  BaseUIWebViewController::webViewDidStartLoad(webView);
  showWaitingHUD();
}

void IndexWebViewController::didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) {
  BaseUIWebViewController::didFailLoadWithError(webView, error);
  hideWaitingHUD();
  // Without a network a retry button would be of no use, so this path shows only the text. The
  // indicator is already hidden for both paths.
  if (!checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string("客官抱歉,网络加载失败,请检查您的网络设置..."));
    return;
  }
  auto retry = ui::Button::withType(ui::ButtonType::Custom);
  retry->setFrame(kRetryFrame);
  retry->setTag(kRetryButtonTag);
  const auto& skin = KuvSkinManager::sharedManager();
  retry->setImage(skin.imageNamed("live_chatretrybuttonnormal@2x"), ui::ControlStateNormal);
  retry->setImage(skin.imageNamed("live_chatretrybuttonhighlight@2x"), ui::ControlStateHighlighted);
  // The shared_ptr cast is needed because shared_from_this() gives the base type, while the
  // handler is a member of this class.
  retry->addTarget(std::static_pointer_cast<IndexWebViewController>(shared_from_this()),
                   "onClickedRetryButton:", &IndexWebViewController::onClickedRetryButton,
                   ui::ControlEventTouchUpInside);
  webView.addSubview(retry);
}

void IndexWebViewController::onClickedRetryButton(ui::Control& sender) {
  sender.removeFromSuperview();
  // The member is passed to a function that assigns it to itself, which std::string allows, so the
  // address survives for another retry.
  loadPage(failedRequestUrlString_);
}
