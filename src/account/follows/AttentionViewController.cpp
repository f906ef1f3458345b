/*
 * Switches between two list screens inside one content area. Loading the view builds the tab
 * control and opens the anchors' tab; a tap then arrives through buttonSelectedWithIndex(), and
 * both ways end in showList(). The list controllers are owned here and outlive an unload of the
 * view, so the null check on each of them tells a first use from a return.
 */
#include "account/follows/AttentionViewController.h"

#include "account/TwoSegmentLook.h"
#include "account/follows/AttentionAnchorViewController.h"
#include "account/follows/CollectionRoomViewController.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

namespace {
// The frame is centred on x 160: 74 + 172 / 2.
constexpr ui::Rect kAttentionSegmentFrame{74, 30, 172, 26};
constexpr double kAttentionSegmentFontSize = 14;
}  // namespace

std::shared_ptr<AttentionViewController> AttentionViewController::make() {
  return std::make_shared<AttentionViewController>();
}

const ui::LayoutBindings& AttentionViewController::layoutBindings() const {
  using C = AttentionViewController;
  // Built once and shared by all instances, since it holds member pointers and no object. The base
  // class's bindings must be included, or its own outlets and actions would be missing from this
  // table.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("topView", &C::topView_)
                                              .outlet("contentView", &C::contentView_)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void AttentionViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  segmentButtonNavigation_ = KuvSegmentButton::withFrame(kAttentionSegmentFrame, 2, KuvSegmentButton::kSingleSelection);
  applyTwoSegmentLook(*segmentButtonNavigation_, {"关注的主播", "关注的房间"}, kAttentionSegmentFontSize);
  segmentButtonNavigation_->setBackgroundColor(ui::Color::clear());
  // shared_from_this() needs a shared owner, so the controller has to be created through make() or
  // another shared_ptr.
  segmentButtonNavigation_->setDelegate(std::static_pointer_cast<AttentionViewController>(shared_from_this()));
  if (topView_) topView_->addSubview(segmentButtonNavigation_);
  addAttentionAnchorViewController();
}

void AttentionViewController::viewDidUnload() {
  // Only the views go. The two lists stay, and a later viewDidLoad() puts the anchors' list into
  // the new content area through the superview check in showList().
  segmentButtonNavigation_ = nullptr;
  topView_ = nullptr;
  contentView_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

void AttentionViewController::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  // Any index other than 0 opens the rooms' tab.
  if (index == kAnchorsTab) {
    addAttentionAnchorViewController();
  } else {
    addCollectionRoomViewController();
  }
}

void AttentionViewController::addAttentionAnchorViewController() {
  const bool firstUse = !attentionAnchorVC_;
  if (firstUse) attentionAnchorVC_ = AttentionAnchorViewController::make();
  showList(attentionAnchorVC_, firstUse);
}

void AttentionViewController::addCollectionRoomViewController() {
  const bool firstUse = !collectionRoomVC_;
  if (firstUse) collectionRoomVC_ = CollectionRoomViewController::make();
  showList(collectionRoomVC_, firstUse);
}

void AttentionViewController::showList(const std::shared_ptr<FollowedListViewController>& list, bool firstUse) {
  const auto area = contentView_ ? contentView_ : view();
  // A list whose view has lost its superview is sized and added again, but not refreshed: only the
  // first use asks the server.
  if (firstUse || !list->view()->superview()) {
    // The bounds are used because a subview's frame is measured in its parent's own coordinates.
    list->view()->setFrame(area->bounds());
    area->addSubview(list->view());
    if (firstUse) list->pullToRequestNetData();
  }
  area->bringSubviewToFront(list->view().get());
  // Kept weakly; the members for the two tabs own the lists.
  shown_ = list;
}

std::shared_ptr<FollowedListViewController> AttentionViewController::shownList() const { return shown_.lock(); }

void AttentionViewController::backButtonEvent(ui::Control& /*sender*/) {
  // The casts give both entries one type for the loop, and a tab never opened stays null and is
  // skipped. Both lists are handled, as the one behind may still have a delete button open.
  for (const auto& list : {std::static_pointer_cast<FollowedListViewController>(attentionAnchorVC_),
                           std::static_pointer_cast<FollowedListViewController>(collectionRoomVC_)}) {
    if (list && list->smartRefreshTableView()) list->smartRefreshTableView()->hideDeleteConfirmation();
  }
  customPopViewController();
}
