/*
 * Shows a bundled HTML page in a web view and shrinks its text after loading. viewDidLoad reads
 * the file and hands its text over; the web view later calls webViewDidFinishLoad, where the size
 * script runs.
 */
#include "account/ServProvisionViewController.h"

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

std::shared_ptr<ServProvisionViewController> ServProvisionViewController::make() {
  return std::make_shared<ServProvisionViewController>();
}

const ui::LayoutBindings& ServProvisionViewController::layoutBindings() const {
  using C = ServProvisionViewController;
  // Built on the first call and shared by every instance, which works because it holds member
  // pointers rather than objects.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("_contentWeb", &C::contentWeb)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void ServProvisionViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (!contentWeb) return;
  // Set before loading starts, so that the finish callback that resizes the text is not missed.
  contentWeb->setDelegate(std::static_pointer_cast<ServProvisionViewController>(shared_from_this()));
  contentWeb->setDataDetectorTypes(ui::DataDetectorTypeNone);
  // A missing or unreadable file gives an empty page.
  std::optional<std::string> html;
  if (const auto file = platform::Bundle::mainBundle().pathForResource("KuvKuvServProvision", "html")) {
    html = platform::AtomicFile::read(*file);
  }
  contentWeb->loadHTMLString(html.value_or(""), "");
}

void ServProvisionViewController::backButtonEvent() { customPopViewController(); }

// The script touches the body element, so it has to wait until the document has loaded.
void ServProvisionViewController::webViewDidFinishLoad(ui::WebView& webView) {
  (void)webView.stringByEvaluatingJavaScriptFromString(kTextSizeScript);
}
