/*
 * Shows the terms page until a stored flag says that the user has agreed. loadDisclaimer tests the
 * flag and presents a new page, whose viewDidLoad fills the web view from the packaged file. The
 * agree button stores the flag and then dismisses the page, while the disagree button and the back
 * command both end in the same alert. The flag in UserDefaults is the only state that outlives the
 * page.
 */
#include "shell/terms/UserTermsViewController.h"

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/WebView.h"

namespace ui = platform::ui;

UserTermsViewController::UserTermsViewController() : ViewController(kLayoutName) {}

const ui::LayoutBindings& UserTermsViewController::layoutBindings() const {
  using C = UserTermsViewController;
  // Built on the first call and shared by every instance, since it holds member pointers and not
  // objects.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("contentView", &C::contentView_)
                                              .action("onAgree:", &C::onAgree)
                                              .action("onDisagree:", &C::onDisagree);
  return table;
}

bool UserTermsViewController::agreed() { return platform::UserDefaults::standard().boolForKey(kAgreedKey); }

bool UserTermsViewController::loadDisclaimer(const std::shared_ptr<ui::ViewController>& root) {
  if (agreed() || !root) return false;
  return root->presentViewController(std::make_shared<UserTermsViewController>(), false);
}

void UserTermsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  if (!contentView_) return;
  contentView_->setDataDetectorTypes(ui::DataDetectorTypeNone);
  // A missing or unreadable file gives an empty page; agreeing still works.
  std::optional<std::string> html;
  if (const auto file = platform::Bundle::mainBundle().pathForResource("KuvKuvLegalDisclaimers", "htm")) {
    html = platform::AtomicFile::read(*file);
  }
  contentView_->loadHTMLString(html.value_or(""), "");
}

void UserTermsViewController::onDisagree(ui::Control& /*sender*/) { sayWhyTheTermsMustBeAccepted(); }

bool UserTermsViewController::handleBack() {
  sayWhyTheTermsMustBeAccepted();
  // Nothing is dismissed on this path, so the page is still up behind the alert.
  return true;
}

void UserTermsViewController::sayWhyTheTermsMustBeAccepted() {
  // The empty delegate means that nobody acts on the button: the alert only informs.
  auto alert = std::make_shared<ui::AlertView>("温馨提示", kDisagreeMessage, std::weak_ptr<ui::AlertViewDelegate>{},
                                               std::string("确定"));
  alert->show();
}

void UserTermsViewController::onAgree(ui::Control& /*sender*/) {
  // The flag is stored before the page goes, so a later loadDisclaimer finds agreed() true.
  onAgreeUserTerms();
  dismissViewController(false);
}

void UserTermsViewController::onAgreeUserTerms() { platform::UserDefaults::standard().setBool(kAgreedKey, true); }
