/*
 * Hosts the two registration pages in one content area and switches between them. viewDidLoad
 * reads the configuration: either a segment bar is built and the phone page shown, or the account
 * page stands alone under a plain title. Pages are created when first shown and then kept, so
 * switching only changes which one lies on top. Both report success through their delegate calls,
 * which meet in pushVCWithUserAccount. While the phone page's popup is open, maskView covers the
 * top bar and passes its taps on to that page.
 */
#include "account/UserRegisteredViewController.h"

#include "account/RegisteredSuccessViewController.h"
#include "account/TwoSegmentLook.h"
#include "dataservice/NetConfiguration.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {
// These indexes must match the order of the titles given to applyTwoSegmentLook.
constexpr int kPhonePage = 0;
constexpr int kAccountPage = 1;
// The segment bar in the top bar: wider than the phone's 76-point margins, so that "KuvKuv号注册"
// fits its half in the desktop's font.
constexpr double kSegmentX = 50;
constexpr double kSegmentY = 30;
constexpr double kSegmentHeight = 29;
constexpr double kSegmentFontSize = 14;
}  // namespace

std::shared_ptr<UserRegisteredViewController> UserRegisteredViewController::make(int64_t enterRegisterLocationType) {
  auto screen = std::make_shared<UserRegisteredViewController>();
  screen->enterRegisterLocationType_ = enterRegisterLocationType;
  return screen;
}

UserRegisteredViewController::UserRegisteredViewController() : BaseUIViewController(kLayoutName) {}

UserRegisteredViewController::~UserRegisteredViewController() {
  // The pages can be held elsewhere through phonePage() and accountPage(), so their link back to
  // this screen is cut here.
  if (phonePage_) phonePage_->setDelegate({});
  if (accountPage_) accountPage_->setDelegate({});
}

const ui::LayoutBindings& UserRegisteredViewController::layoutBindings() const {
  using C = UserRegisteredViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("topView", &C::topView)
                                              .outlet("regTopLabel", &C::regTopLabel)
                                              .outlet("contentView", &C::contentView)
                                              .outlet("maskView", &C::maskView)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void UserRegisteredViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  const auto self = std::static_pointer_cast<UserRegisteredViewController>(shared_from_this());
  if (maskView) {
    // The layout delivers the mask already in place. It is taken out until a popup opens, and the
    // outlet's reference keeps it alive for being added again.
    maskView->removeFromSuperview();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, [](UserRegisteredViewController& s, ui::GestureRecognizer&) { s.tapMaskViewEvent(); });
    maskView->addGestureRecognizer(tap);
  }
  // Without phone registration there is nothing to choose between, so no bar is made, kuvSegment_
  // stays null and the title label shows instead.
  if (!NetConfiguration::sharedNetConfig().configItem().showMobleReg) {
    if (regTopLabel) regTopLabel->setHidden(false);
    showAccountPage();
    return;
  }
  if (regTopLabel) regTopLabel->setHidden(true);
  // Equal margins on both sides: a view 320 wide leaves 320 - 100 = 220 for the bar.
  const double width = view()->bounds().size.width - 2 * kSegmentX;
  kuvSegment_ = KuvSegmentButton::withFrame(ui::Rect{kSegmentX, kSegmentY, width, kSegmentHeight}, 2, 2);
  kuvSegment_->setDelegate(self);
  applyTwoSegmentLook(*kuvSegment_, {"手机注册", "KuvKuv号注册"}, kSegmentFontSize);
  if (topView) topView->addSubview(kuvSegment_);
  showPhonePage();
}

void UserRegisteredViewController::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  // The field being edited belongs to the page about to be covered, so editing ends before the
  // switch.
  ui::endEditing(*view(), true);
  if (index == kPhonePage) showPhonePage();
  if (index == kAccountPage) showAccountPage();
}

// Adds a page's view once, at the content area's size, and afterwards only restacks it. The
// covered page stays in the hierarchy and keeps what was typed.
void UserRegisteredViewController::place(BaseUIViewController& page) {
  if (!contentView) return;
  const auto pageView = page.view();
  if (pageView->superview() != contentView) {
    pageView->setFrame(contentView->bounds());
    contentView->addSubview(pageView);
  }
  contentView->bringSubviewToFront(pageView.get());
}

void UserRegisteredViewController::showPhonePage() {
  if (!phonePage_) {
    phonePage_ = UserPhoneRegisteredViewController::make();
    phonePage_->setDelegate(std::static_pointer_cast<UserRegisteredViewController>(shared_from_this()));
  }
  place(*phonePage_);
  // The covered account page's timer is stopped; showAccountPage asks for new verification data
  // when the page returns.
  if (accountPage_) accountPage_->timerStop();
}

void UserRegisteredViewController::showAccountPage() {
  if (!accountPage_) {
    accountPage_ = UserKuvKuvRegisteredViewController::make();
    accountPage_->setDelegate(std::static_pointer_cast<UserRegisteredViewController>(shared_from_this()));
  } else {
    // Only a page that already existed is asked to reload here; one just made is left to its own
    // loading.
    accountPage_->requestGetVerifyCookieData();
  }
  place(*accountPage_);
}

void UserRegisteredViewController::requestKuvKuvRegesterSuccessWithUserAccount(const std::string& account,
                                                                               const std::string& tips) {
  pushVCWithUserAccount(account, tips);
}

void UserRegisteredViewController::phoneNumberRegisterRequestSuccessWithUserAccount(const std::string& account,
                                                                                    const std::string& tips) {
  pushVCWithUserAccount(account, tips);
}

void UserRegisteredViewController::pushVCWithUserAccount(const std::string& account, const std::string& tips) {
  auto success = RegisteredSuccessViewController::make(account, tips);
  // Registrations begun from a room or the lottery set a pop level of 2. Other values of the type
  // leave the success screen's own default.
  if (enterRegisterLocationType_ == kFromRoom || enterRegisterLocationType_ == kFromLottery) {
    success->setPopViewLevel(2);
  }
  customPushViewController(success);
}

// The mask lies over the segment bar and the other controls of the top bar, so a page switch
// cannot be started there while the popup is open. It is sized at each showing to follow the bar's
// current bounds.
void UserRegisteredViewController::isShowThePopupWindow(bool shown) {
  if (!maskView || !topView) return;
  if (shown) {
    maskView->setFrame(topView->bounds());
    topView->addSubview(maskView);
  } else {
    maskView->removeFromSuperview();
  }
}

void UserRegisteredViewController::tapMaskViewEvent() {
  if (phonePage_) phonePage_->tapTheBackgroundViewAction();
}

void UserRegisteredViewController::backButtonEvent() {
  ui::endEditing(*view(), true);
  // Popping can drop the last outside reference to this screen, yet the pages are still cleaned up
  // afterwards through its members; keep holds it until then.
  const auto keep = shared_from_this();
  customPopViewController();
  if (phonePage_) phonePage_->cleanOnBack();
  if (accountPage_) accountPage_->cleanOnBack();
}

bool UserRegisteredViewController::showsBackOverlay() const { return phonePage_ && phonePage_->popupShown(); }

// If the picture code is being typed, the first call only ends editing and showsBackOverlay()
// stays true; a second call closes the popup.
void UserRegisteredViewController::closeBackOverlay() {
  if (phonePage_) phonePage_->tapTheBackgroundViewAction();
}
