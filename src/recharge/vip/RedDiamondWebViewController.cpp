/*
 * Shows one titled web page with a waiting HUD over it during loads. make() stores the title and
 * address, viewDidLoad() starts the first load, and viewWillAppear() seats the base class's web
 * view in the content area. A started load raises the HUD; its finish, its failure or the back
 * button takes it down.
 */
#include "recharge/vip/RedDiamondWebViewController.h"

#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

std::shared_ptr<RedDiamondWebViewController> RedDiamondWebViewController::make(const std::string& title,
                                                                               const std::string& urlString) {
  auto screen = std::make_shared<RedDiamondWebViewController>();
  screen->titleStr_ = title;
  screen->firstUrl_ = urlString;
  return screen;
}

const ui::LayoutBindings& RedDiamondWebViewController::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<RedDiamondWebViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("titleLabel", &RedDiamondWebViewController::titleLabel)
          .outlet("contentView", &RedDiamondWebViewController::contentView)
          .action("backButtonEvent:", &RedDiamondWebViewController::backButtonEvent);
  return table;
}

void RedDiamondWebViewController::viewDidLoad() {
  BaseUIWebViewController::viewDidLoad();
  if (titleLabel) titleLabel->setText(titleStr_);
  loadRequest(firstUrl_);
}

void RedDiamondWebViewController::viewDidUnload() {
  titleLabel = nullptr;
  contentView = nullptr;
  BaseUIWebViewController::viewDidUnload();
}

void RedDiamondWebViewController::viewWillAppear(bool animated) {
  BaseUIWebViewController::viewWillAppear(animated);
  if (contentView && webView()) {
    // Takes bounds(), not frame(), because the web view becomes a child and its position counts
    // from the content area's own corner.
    webView()->setFrame(contentView->bounds());
    contentView->addSubview(webView());
  }
  // Uses urlString(), not firstUrl_, so the address loaded is the one the base class holds by now.
  loadRequest(urlString());
}

void RedDiamondWebViewController::webViewDidStartLoad(ui::WebView& /*webView*/) { showWaitingHUDInView(view()); }

void RedDiamondWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
  BaseUIWebViewController::webViewDidFinishLoad(webView);
  hideWaitingHUD();
}

void RedDiamondWebViewController::didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) {
  BaseUIWebViewController::didFailLoadWithError(webView, error);
  hideWaitingHUD();
}

void RedDiamondWebViewController::backButtonEvent(ui::Control& /*sender*/) {
  // Leaving can cut a load short, so the HUD is taken down here without waiting for a finish or
  // failure callback.
  hideWaitingHUD();
  customPopViewControllerWithLevel(1, true);
}
