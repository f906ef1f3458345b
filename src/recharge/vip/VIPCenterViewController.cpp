/*
 * Switches between two child pages by sliding two host views together and keeping one page once
 * the slide ends. A tap on the bar disables it, then the matching add method builds the new page,
 * starts the slide and leaves the cleanup to the slide's completion. That completion removes the
 * old page and enables the bar again. The two page pointers are the shared state: they tell the
 * add methods whether a page is already there and whether there is an old one to slide away.
 */
#include "recharge/vip/VIPCenterViewController.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

namespace {
constexpr char kSlideName[] = "vipCenterSlide";
constexpr ui::Rect kSegmentFrame{74, 30, 172, 26};
constexpr ui::Color kPink = ui::Color::rgb255(247, 86, 128);
}  // namespace

std::shared_ptr<VIPCenterViewController> VIPCenterViewController::make(int32_t defaultEnterPageType,
                                                                       const std::string& roomId,
                                                                       const std::string& anchorId) {
  auto screen = std::make_shared<VIPCenterViewController>();
  screen->defaultEnterPageType_ = defaultEnterPageType;
  screen->roomID_ = roomId;
  screen->anchorID_ = anchorId;
  return screen;
}

const ui::LayoutBindings& VIPCenterViewController::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<VIPCenterViewController>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("topView", &VIPCenterViewController::topView)
                                              .outlet("bgView", &VIPCenterViewController::bgView)
                                              .outlet("additionBgView", &VIPCenterViewController::additionBgView)
                                              .action("backButtonEvent:", &VIPCenterViewController::backButtonEvent);
  return table;
}

void VIPCenterViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // viewDidUnload() clears segment_, so a reloaded view gets a new bar in its new topView.
  if (!segment_) createSegmentButton();
  if (defaultEnterPageType_ == static_cast<int32_t>(Page::kNobility)) {
    segment_->setCurrentSelectedIndex(1);
    addNobilityPrivilegeViewController();
    // The opening page needs no animation, and with no red-diamond page alive the add method
    // starts none, so both hosts are moved directly. At -320, a host laid out at x = 320 would
    // show at x = 0.
    for (const auto& host : {bgView, additionBgView}) {
      if (host) host->setTransform(ui::AffineTransform::translation(kPageShift, 0));
    }
  } else {
    addRechargeRedDiamondViewController();
  }
}

void VIPCenterViewController::viewDidUnload() {
  segment_ = nullptr;
  topView = bgView = additionBgView = nullptr;
  BaseUIViewController::viewDidUnload();
}

void VIPCenterViewController::createSegmentButton() {
  segment_ = KuvSegmentButton::withFrame(kSegmentFrame, 2, KuvSegmentButton::kSingleSelection);
  // shared_from_this() needs a screen already owned by a shared_ptr, as make() provides.
  segment_->setDelegate(std::static_pointer_cast<VIPCenterViewController>(shared_from_this()));
  // Selected and highlighted together count as a state of their own; listing it keeps the selected
  // half pink while it is pressed.
  const unsigned chosen[] = {ui::ControlStateHighlighted, ui::ControlStateSelected,
                             ui::ControlStateSelected | ui::ControlStateHighlighted};
  segment_->setButtonsTitle({"红钻", "贵族特权"}, ui::ControlStateNormal);
  segment_->setButtonsColor({ui::Color::white(), ui::Color::white()}, ui::ControlStateNormal);
  segment_->setButtonsImage({KuvSkinManager::sharedManager().imageNamed("index_left_segbutton_highlight.png"),
                             KuvSkinManager::sharedManager().imageNamed("index_right_segbutton_highlight.png")},
                            ui::ControlStateNormal);
  for (const unsigned state : chosen) {
    segment_->setButtonsColor({kPink, kPink}, state);
    segment_->setButtonsImage({KuvSkinManager::sharedManager().imageNamed("index_left_segbutton_normal.png"),
                               KuvSkinManager::sharedManager().imageNamed("index_right_segbutton_normal.png")},
                              state);
  }
  segment_->setButtonsFont({ui::Font::systemFont(15), ui::Font::systemFont(15)}, ui::ControlStateNormal);
  segment_->setBackgroundColor(ui::Color::clear());
  if (topView) topView->addSubview(segment_);
}

void VIPCenterViewController::setBarEnabled(bool enabled) {
  if (segment_) segment_->setUserInteractionEnabled(enabled);
}

void VIPCenterViewController::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  // Whoever disables the bar must see it enabled again. A tap on the page already shown does so in
  // the early return of the add method; a real switch does so when the slide completes.
  setBarEnabled(false);
  if (index == 0) {
    addRechargeRedDiamondViewController();
  } else {
    addNobilityPrivilegeViewController();
  }
}

// The shift is an absolute position, not a step: 0 puts both hosts back in their layout places and
// -320 shows the nobility side, however often it is repeated.
void VIPCenterViewController::slideTo(double shift, std::function<void()> finished) {
  const auto front = bgView;
  const auto back = additionBgView;
  ui::AnimationParams slide;
  slide.name = kSlideName;
  slide.duration = kSlideSeconds;
  // The completion's flag is ignored, so the old page is still dropped and the bar enabled when
  // the animation is reported as interrupted.
  slide.completion = [finished = std::move(finished)](bool) { finished(); };
  // Captures locals by reference, so the block has to run before slideTo() returns.
  ui::animate(slide, [&] {
    const auto transform = shift == 0 ? ui::AffineTransform::identity() : ui::AffineTransform::translation(shift, 0);
    if (front) front->setTransform(transform);
    if (back) back->setTransform(transform);
  });
}

void VIPCenterViewController::addRechargeRedDiamondViewController() {
  // A page that is already alive is kept as it is, with its data and typed text; only the bar
  // needs to be released.
  if (redDiamond_) {
    setBarEnabled(true);
    return;
  }
  redDiamond_ = RechargeRedDiamondViewController::make(roomID_, anchorID_);
  if (bgView) {
    redDiamond_->view()->setFrame(bgView->bounds());
    bgView->addSubview(redDiamond_->view());
  }
  // Without a nobility page this is the opening page from viewDidLoad(), so there is nothing to
  // slide or destroy.
  if (!nobility_) return;
  // A weak pointer lets the screen be destroyed during the half-second slide; the completion then
  // does nothing.
  const std::weak_ptr<VIPCenterViewController> weak =
      std::static_pointer_cast<VIPCenterViewController>(shared_from_this());
  slideTo(0, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    // The check comes first because asking for view() on an unloaded controller may load it just
    // to remove it.
    if (self->nobility_ && self->nobility_->isViewLoaded()) self->nobility_->view()->removeFromSuperview();
    self->nobility_ = nullptr;
    self->setBarEnabled(true);
  });
}

// Mirrors the red-diamond method with the roles swapped: it fills the second host, slides to -320
// and then destroys the red-diamond page.
void VIPCenterViewController::addNobilityPrivilegeViewController() {
  if (nobility_) {
    setBarEnabled(true);
    return;
  }
  nobility_ = NobilityPrivilegeViewController::make(roomID_, anchorID_);
  if (additionBgView) additionBgView->addSubview(nobility_->view());
  if (!redDiamond_) return;
  const std::weak_ptr<VIPCenterViewController> weak =
      std::static_pointer_cast<VIPCenterViewController>(shared_from_this());
  slideTo(kPageShift, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    if (self->redDiamond_ && self->redDiamond_->isViewLoaded()) self->redDiamond_->view()->removeFromSuperview();
    // Clearing the pointer is what makes a later switch build a new page; while it is set, the add
    // method returns early.
    self->redDiamond_ = nullptr;
    self->setBarEnabled(true);
  });
}

void VIPCenterViewController::backButtonEvent(ui::Control& /*sender*/) {
  if (bgView) bgView->removeFromSuperview();
  if (additionBgView) additionBgView->removeFromSuperview();
  // 0 means that no pop depth was set and counts as one level; setPopLeavel(2) makes Back pop two
  // screens.
  customPopViewControllerWithLevel(popLeavel_ == 0 ? 1 : popLeavel_, true);
}
