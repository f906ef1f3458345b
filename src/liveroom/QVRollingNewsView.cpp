/*
 * Runs queued gift news across the strip one at a time. addMessageItem only queues;
 * startAnimationText takes the front item, asks for its catalogue gift, and the answer fills the
 * labels, lays out the row and starts the pass. The item stays at the front until its pass ends,
 * when animationDidStop removes it and starts the next. `isAnimation_` and `isStoped_` gate every
 * start, before the look-up and again at its answer.
 */
#include "liveroom/QVRollingNewsView.h"

#include "dataservice/UserItem.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/LayoutLoader.h"
#include "roomkit/RoomStores.h"
#include "screens/AsyncImageView.h"
#include "screens/ScreenViewKinds.h"
#include "signalling/PresentGoodsItem.h"

namespace ui = platform::ui;

namespace {

// A missing user counts as an empty id, so two gifts that both lack a giver match on that point.
std::string userId(const std::shared_ptr<UserItem>& user) { return user ? user->userID : std::string(); }

// "name(id)".
std::string userText(const std::shared_ptr<UserItem>& user) {
  return user ? user->userName + "(" + user->userID + ")" : std::string("()");
}

// The same world gift: giver, receiver, gift and time.
bool sameWorldGift(const PresentGoodsItem& a, const PresentGoodsItem& b) {
  // The count is not compared: gifts that differ only in number are the same one here.
  return userId(a.srcUserItem) == userId(b.srcUserItem) && userId(a.dstUserItem) == userId(b.dstUserItem) &&
         a.goodId == b.goodId && a.presentDateDesc == b.presentDateDesc;
}

void lookUpInGiftCatalogue(const std::string& baseGoodId, std::function<void(std::optional<GiftItem>)> completed) {
  RoomStores::selectGiftItemWithGiftId(baseGoodId, std::move(completed));
}

}  // namespace

std::shared_ptr<QVRollingNewsView> QVRollingNewsView::loadFromLayout() {
  registerScreenViewKinds();  // the layout names the remote picture's kind
  auto view = std::make_shared<QVRollingNewsView>();
  ui::LayoutOwner owner;
  owner.view = view;
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, layoutBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  // The passes use these views without null checks, so a layout lacking one is refused here.
  if (!view->rollingView_ || !view->giftIconView_ || !view->srcUserNameLabel_ || !view->presentLabel_ ||
      !view->dstUserNameLabel_ || !view->giftNumberLabel_ || !view->giftNameLabel_) {
    platform::Log::error("layout %s: the row, the icon or a label is missing", kLayoutName);
    return nullptr;
  }
  return view;
}

QVRollingNewsView::QVRollingNewsView() : giftLookup_(lookUpInGiftCatalogue) {
  // The row starts or ends a pass beyond the strip's edges and must not be drawn there.
  setClipsToBounds(true);
  setAutoresizesSubviews(true);
}

const ui::LayoutBindings& QVRollingNewsView::layoutBindings() {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<QVRollingNewsView>()
                                              .outlet("rollingView", &QVRollingNewsView::rollingView_)
                                              .outlet("giftIconView", &QVRollingNewsView::giftIconView_)
                                              .outlet("srcUserNameLabel", &QVRollingNewsView::srcUserNameLabel_)
                                              .outlet("presentLabel", &QVRollingNewsView::presentLabel_)
                                              .outlet("dstUserNameLabel", &QVRollingNewsView::dstUserNameLabel_)
                                              .outlet("giftNumberLabel", &QVRollingNewsView::giftNumberLabel_)
                                              .outlet("giftNameLabel", &QVRollingNewsView::giftNameLabel_);
  return table;
}

// ---- The queue ----------------------------------------------------------------------------------

void QVRollingNewsView::addMessageItem(const NewsItem& item) {
  KUV_ASSERT_MAIN_THREAD();
  auto added = std::make_shared<const NewsItem>(item);
  if (added->presentGoodsItem) {
    // The item now crossing is still in the queue, so a repeat of it is refused too. Items without
    // a gift are not compared and are added each time.
    for (const auto& queued : rollingItemArray_) {
      if (queued->presentGoodsItem && sameWorldGift(*queued->presentGoodsItem, *added->presentGoodsItem)) return;
    }
  }
  rollingItemArray_.push_back(std::move(added));
  // The shown (or next shown) item stays; the oldest waiting ones go.
  if (rollingItemArray_.size() >= kQueueLimit) {
    // With 20 queued, indexes 1 to 10 go, leaving the front and the 9 newest. The drop count must
    // stay below the limit, or the range would run past the end.
    rollingItemArray_.erase(rollingItemArray_.begin() + 1, rollingItemArray_.begin() + 1 + kDroppedAtLimit);
  }
}

std::size_t QVRollingNewsView::queuedCount() const { return rollingItemArray_.size(); }

void QVRollingNewsView::dropFirstItem(const ItemPtr& item) {
  // Compares the pointer, not the content: a late answer for an item already gone must not remove
  // its successor.
  if (!rollingItemArray_.empty() && rollingItemArray_.front() == item) rollingItemArray_.pop_front();
}

// ---- Passes -------------------------------------------------------------------------------------

void QVRollingNewsView::startAnimationText() {
  KUV_ASSERT_MAIN_THREAD();
  // `isAnimation_` is still false while a look-up is pending, so a second call passes here and
  // asks again; the check in the answer keeps a second pass from starting over a running one.
  if (rollingItemArray_.empty() || isAnimation_ || isStoped_) return;
  const ItemPtr item = rollingItemArray_.front();
  PassTexts texts;
  std::string baseGoodId;
  if (const auto& gift = item->presentGoodsItem) {
    texts.giver = userText(gift->srcUserItem);
    texts.receiver = userText(gift->dstUserItem);
    texts.count = gift->goodNumber;
    baseGoodId = gift->baseGoodId;
  }
  if (!giftLookup_) return;
  // The answer may come after the view is gone. shared_from_this needs the view to be held by a
  // shared_ptr.
  std::weak_ptr<QVRollingNewsView> weak = std::static_pointer_cast<QVRollingNewsView>(shared_from_this());
  giftLookup_(baseGoodId, [weak, item, texts](const std::optional<GiftItem>& gift) {
    const auto self = weak.lock();
    if (!self || self->isAnimation_ || self->isStoped_) return;
    self->showItem(item, texts, gift);
  });
}

void QVRollingNewsView::showItem(const ItemPtr& item, const PassTexts& texts, const std::optional<GiftItem>& gift) {
  // A gift the catalogue does not know shows without icon, unit or name.
  giftIconView_->loadImageWithUrl(gift ? gift->gift_Icon.value_or("") : std::string(), true, true, std::nullopt);
  // Without a font name the labels keep their present font, which may be the previous item's.
  if (!item->fontName.empty()) {
    const auto font = ui::Font::named(item->fontName, item->sizeOfText);
    for (const auto& label : {srcUserNameLabel_, presentLabel_, dstUserNameLabel_, giftNumberLabel_, giftNameLabel_}) {
      label->setFont(font);
    }
  }
  srcUserNameLabel_->setText(texts.giver);
  dstUserNameLabel_->setText(texts.receiver);
  giftNumberLabel_->setText(std::to_string(texts.count) + (gift ? gift->gift_Unit.value_or("") : std::string()));
  giftNameLabel_->setText(gift ? gift->gift_Name.value_or("") : std::string());

  // Built from the labels, so it includes the layout's present text but neither icon nor time. The
  // same giver sending the same gift and count to the same receiver later therefore reads as a
  // repeat.
  rollingTextString_ = srcUserNameLabel_->text() + presentLabel_->text() + dstUserNameLabel_->text() +
                       giftNumberLabel_->text() + giftNameLabel_->text();
  const auto delegate = delegate_.lock();
  if (rollingTextString_ == lastRollingTextString_) {
    if (delegate) delegate->rollingNewsViewNoNews(-1);
    // Kept first, the item would block every later one: it goes, and the next runs.
    dropFirstItem(item);
    // `isAnimation_` is not yet set, so this call gets through; a run of repeats is worked off one
    // by one until a new text or an empty queue.
    startAnimationText();
    return;
  }
  lastRollingTextString_ = rollingTextString_;
  if (delegate) delegate->rollingNewsViewNoNews(1);
  // Must precede the pass, which takes its distance from the row's new width.
  layOutRow();
  // Set before the animation starts, so that its completion is what clears it.
  isAnimation_ = true;
  textRunnerWithMoveStatus(item->moveStatus);
}

// Chains the labels from the icon's right edge. With the icon ending at 25 and a text 40 wide, the
// label starts at 30, is 45 wide and ends at 75; the next starts at 80. An empty label still takes
// its two gaps.
void QVRollingNewsView::layOutRow() {
  ui::View* previous = giftIconView_.get();
  for (const auto& label : {srcUserNameLabel_, presentLabel_, dstUserNameLabel_, giftNumberLabel_, giftNameLabel_}) {
    const ui::Rect frame = label->frame();
    const ui::Size text =
        ui::measureConstrained(label->text(), label->font(), {kMeasureWidth, frame.height()}, label->lineBreakMode());
    label->setFrame({previous->frame().maxX() + kLabelGap, frame.y(), text.width + kLabelGap, frame.height()});
    previous = label.get();
  }
  rollingView_->setFrame({0, 0, giftNameLabel_->frame().maxX(), giftNameLabel_->frame().height()});
}

void QVRollingNewsView::textRunnerWithMoveStatus(int32_t moveStatus) {
  const double width = rollingView_->frame().width();
  std::optional<double> from;
  std::optional<double> to;
  // For 0 and 1, a row 500 wide goes from 320 to -500, or 820 points in 18 s; the time is fixed,
  // so longer texts move faster. A value other than 0, 1 or 2 sets neither end, and the row keeps
  // the x of 0 that layOutRow gave it.
  if (moveStatus == 0 || moveStatus == 1) {
    from = kStripWidth;
    to = -width;
  } else if (moveStatus == 2) {
    from = -width;
    to = width;
  }
  auto setX = [this](double x) {
    ui::Rect frame = rollingView_->frame();
    frame.origin.x = x;
    rollingView_->setFrame(frame);
  };
  // The jump to the start must not be animated itself.
  if (from) ui::performWithoutAnimation([&] { setX(*from); });
  std::weak_ptr<QVRollingNewsView> weak = std::static_pointer_cast<QVRollingNewsView>(shared_from_this());
  ui::AnimationParams pass;
  pass.name = kRollAnimationName;
  pass.duration = kPassSeconds;
  pass.curve = ui::AnimationCurve::Linear;
  // The flag is ignored: an interrupted pass uses up its item like a finished one.
  pass.completion = [weak](bool) {
    if (auto self = weak.lock()) self->animationDidStop();
  };
  ui::animate(pass, [&] {
    if (to) setX(*to);
  });
}

void QVRollingNewsView::animationDidStop() {
  isAnimation_ = false;
  // Removed before the next start, which would otherwise pick the same item again. The delegate
  // hears of the end last, so with an immediate look-up it learns of the new pass first.
  if (!rollingItemArray_.empty()) rollingItemArray_.pop_front();
  if (!isStoped_) startAnimationText();
  if (auto delegate = delegate_.lock()) delegate->rollingNewsAnimationDidStop();
}

void QVRollingNewsView::stopAnimationText() {
  KUV_ASSERT_MAIN_THREAD();
  // The row itself is not halted; its completion still removes the item and tells the delegate.
  // Items can still be queued afterwards but will not run.
  isAnimation_ = false;
  isStoped_ = true;
}

// ---- Drawing ------------------------------------------------------------------------------------

void QVRollingNewsView::setBkImage(ui::ImageRef image) {
  bkImage_ = std::move(image);
  setNeedsDisplay();
}

void QVRollingNewsView::draw(ui::GraphicsContext& context, const ui::Rect& dirty) {
  View::draw(context, dirty);
  // Stretches over the full bounds whatever part is dirty, on top of what the base class drew.
  if (bkImage_) context.drawImage(*bkImage_, bounds());
}
