/*
 * Shows diagnostic values in one shared information panel and opens the log and chat address pages
 * on top of itself. The text buttons build a string and hand it to showInfo, which fills the panel
 * and reveals it; close hides the panel again. The live marker and the mail button are extra views
 * placed in that same panel, made on first use and kept for the next time. The two sub-pages go
 * through addPage, which makes them children covering this page.
 */
#ifndef NDEBUG

#include "shell/diagnostics/ShakeViewController.h"

#include "dataservice/TokenManager.h"
#include "platform/ui/Button.h"
#include "shell/diagnostics/DiagnosticsSources.h"
#include "shell/diagnostics/QVMediaTest.h"
#include "shell/diagnostics/ShakeCustomChatUrlViewController.h"
#include "shell/diagnostics/ShakeLogViewController.h"
#include "shell/home/QVAnimationView.h"

namespace ui = platform::ui;

namespace {
// The status bar's height: the page reaches under it.
constexpr double kStatusBarHeight = 20;
// Used both as the length up to which masked leaves a text alone and as the number of characters
// it leaves readable.
constexpr size_t kShownTail = 4;
// Where the live marker and the mail button sit in the information panel.
constexpr double kMarkerLeft = 230;
constexpr double kMarkerTop = 8;
constexpr double kMarkerWidth = 60;
constexpr double kMarkerHeight = 24;
constexpr double kMailButtonLeft = 194;
constexpr double kMailButtonTop = 50;
}  // namespace

const ui::LayoutBindings& ShakeViewController::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<ShakeViewController>()
                                              .outlet("textView", &ShakeViewController::textView_)
                                              .outlet("infoView", &ShakeViewController::infoView_)
                                              .action("clickToBack:", &ShakeViewController::clickToBack)
                                              .action("showTokenMeaasge:", &ShakeViewController::showTokenMeaasge)
                                              .action("close:", &ShakeViewController::close)
                                              .action("showLogInfo:", &ShakeViewController::showLogInfo)
                                              .action("ispTypeInfo:", &ShakeViewController::ispTypeInfo)
                                              .action("customChatWebUrl:", &ShakeViewController::customChatWebUrl)
                                              .action("fmsAddressList:", &ShakeViewController::fmsAddressList)
                                              .action("liveMarker:", &ShakeViewController::liveMarker)
                                              .action("mediaTest:", &ShakeViewController::mediaTest);
  return table;
}

std::string ShakeViewController::masked(const std::string& text) {
  // Returning early keeps the unsigned subtraction below from wrapping on a short text. With eight
  // characters, "abcdefgh" becomes "****efgh"; "abcd" and an empty text come back unchanged.
  if (text.size() <= kShownTail) return text;
  return std::string(text.size() - kShownTail, '*') + text.substr(text.size() - kShownTail);
}

void ShakeViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  const auto frame = view()->frame();
  view()->setFrame(ui::Rect{0, 0, frame.width(), frame.height() + kStatusBarHeight});
  // The panel stays out of sight until a button calls showInfo, and every appearance of the page
  // hides it again.
  if (infoView_) infoView_->setHidden(true);
  if (textView_) textView_->setEditable(false);
}

void ShakeViewController::showInfo(const std::string& text) {
  // The text goes in before the panel is revealed, so the previous text is not what appears.
  // Either view may be missing from the layout.
  if (textView_) textView_->setText(text);
  if (infoView_) infoView_->setHidden(false);
}

void ShakeViewController::showTokenMeaasge(ui::Control& /*sender*/) {
  const auto& tokens = TokenManager::shareTokenManager();
  // Each token passes through masked before it joins the text; a token added here needs the same
  // call.
  showInfo("登陆Token:" + masked(tokens.getLoginToken()) + "\noldToken:" + masked(tokens.getKuvOldToken()) +
           "\ncas连接使用Token:" + masked(tokens.getKuvMeckToken()) +
           "\ndeviceToken:" + masked(tokens.deviceTokenValue()) + "\n");
}

void ShakeViewController::ispTypeInfo(ui::Control& /*sender*/) {
  const auto& s = DiagnosticsSources::shared();
  // A source that is not set leaves its line in place, with an empty value or 0 for the room's
  // type.
  showInfo("初始化的IspType:" + (s.initIspType ? s.initIspType() : std::string()) +
           "\n从cqs列表中请求的isp类型:" + std::to_string(s.roomQueryIspType ? s.roomQueryIspType() : 0) +
           "\n请求的casIP地址" + (s.chatServerAddress ? s.chatServerAddress() : std::string()) + "\n播放的cms地址" +
           (s.mediaServerAddress ? s.mediaServerAddress() : std::string()) + "\n");
}

void ShakeViewController::fmsAddressList(ui::Control& /*sender*/) {
  const auto& s = DiagnosticsSources::shared();
  const std::string list = s.playAddresses ? s.playAddresses() : std::string();
  // An unset source and an empty list look the same here: both show the text for no information.
  showInfo(list.empty() ? std::string("无相关信息") : list);
}

void ShakeViewController::close(ui::Control& /*sender*/) {
  if (infoView_) infoView_->setHidden(true);
  // The views are only taken out of the panel. The members still hold them, so the next liveMarker
  // or mediaTest puts the same objects back.
  if (marker_) marker_->removeFromSuperview();
  if (mailButton_) mailButton_->removeFromSuperview();
}

void ShakeViewController::liveMarker(ui::Control& sender) {
  // close comes first because it hides the panel and takes out whichever extra view is there;
  // showInfo then reveals the panel. In the reverse order the panel would end up hidden.
  close(sender);
  showInfo("直播标记:按住它看高亮的帧");
  if (!infoView_) return;
  if (!marker_) {
    // Built through a local of the full type, since marker_ is a plain View and has no
    // startAnimating. It is started once, when made.
    auto marker = std::make_shared<QVAnimationView>(ui::Rect{kMarkerLeft, kMarkerTop, kMarkerWidth, kMarkerHeight});
    marker->startAnimating();
    marker_ = marker;
  }
  infoView_->addSubview(marker_);
}

void ShakeViewController::mediaTest(ui::Control& sender) {
  // Clears the panel first, as liveMarker does, so the marker and the mail button are not shown
  // together.
  close(sender);
  auto& center = QVMediaTest::defaultCenter();
  showInfo("本机地址:" + center.ip() + "\n" + center.report());
  if (!infoView_) return;
  // The button is asked for and placed once; later calls reuse it, while the report text above is
  // built anew each time.
  if (!mailButton_) {
    auto button = center.getTestButton();
    button->setFrame(ui::Rect{kMailButtonLeft, kMailButtonTop, 100, 100});
    mailButton_ = button;
  }
  infoView_->addSubview(mailButton_);
}

void ShakeViewController::addPage(const std::shared_ptr<ui::ViewController>& page) {
  // The page joins as a child before its view is shown, and its own quit button undoes both steps.
  // Bounds are used rather than the frame because the page's view is laid out in this view's own
  // coordinates.
  addChildViewController(page);
  page->view()->setFrame(view()->bounds());
  view()->addSubview(page->view());
}

void ShakeViewController::showLogInfo(ui::Control& /*sender*/) { addPage(std::make_shared<ShakeLogViewController>()); }

void ShakeViewController::customChatWebUrl(ui::Control& /*sender*/) {
  addPage(std::make_shared<ShakeCustomChatUrlViewController>());
}

void ShakeViewController::clickToBack(ui::Control& /*sender*/) {
  // Takes the view off the screen and the controller out of its parent, the same two steps the
  // sub-pages use to leave.
  view()->removeFromSuperview();
  removeFromParentViewController();
}

#endif  // NDEBUG
