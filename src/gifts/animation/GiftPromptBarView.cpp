/*
 * Fills a prompt bar with a name, a count picture and an icon, and tells the caller once that is
 * done. The string overload records a Pending fill and takes one of three routes: no web address,
 * an icon already on disk, or a download heard through a notification with a time limit. Each
 * route ends in filled(), which empties pending_, so the first to arrive fills the bar and a later
 * one finds nothing to do. A newer play replaces pending_, and the older routes notice this by
 * comparing pointers.
 */
#include "gifts/animation/GiftPromptBarView.h"

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadOperationItem.h"
#include "dataservice/ImageFileManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutLoader.h"

namespace ui = platform::ui;

namespace {

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

// One fill under way: what to show, whom to tell, and the wait for the icon.
struct GiftPromptBarView::Pending {
  std::string name;
  int32_t count = 0;
  std::string url;
  std::function<void(bool)> completion;
  // Set only on the download route; the other two leave it empty.
  platform::ObserverToken downloads;
};

std::shared_ptr<GiftPromptBarView> GiftPromptBarView::loadFromLayout() {
  auto bar = std::make_shared<GiftPromptBarView>();
  ui::LayoutOwner owner;
  // The bar exists before the layout is loaded and is passed as its owner, so the outlets below
  // are connected into this very object.
  owner.view = bar;
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, layoutBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  // The fill dereferences these three without a test, so a bar lacking one is refused here. The
  // decoration is not checked, as no fill touches it.
  if (!bar->srcUserNameLabel_ || !bar->giftCountImageView_ || !bar->giftIconImageView_) {
    platform::Log::error("layout %s: a label or a picture is missing", kLayoutName);
    return nullptr;
  }
  return bar;
}

GiftPromptBarView::GiftPromptBarView() : PromptBarView(ui::Rect{}) {
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setUserInteractionEnabled(false);
}

const ui::LayoutBindings& GiftPromptBarView::layoutBindings() {
  // Built at the first call and shared by all bars. The strings are the outlet names looked for in
  // the layout, so renaming one means changing the layout too.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<GiftPromptBarView>()
                                              .outlet("srcUserNameLabel", &GiftPromptBarView::srcUserNameLabel_)
                                              .outlet("giftCountImageView", &GiftPromptBarView::giftCountImageView_)
                                              .outlet("giftIconImageView", &GiftPromptBarView::giftIconImageView_)
                                              .outlet("presentImageView", &GiftPromptBarView::presentImageView_);
  return table;
}

void GiftPromptBarView::playPromptAnimationWithSrcUserName(const std::string& name, int32_t count,
                                                           const std::string& giftIcon,
                                                           std::function<void(bool)> completion) {
  auto pending = std::make_shared<Pending>();
  pending->name = name;
  pending->count = count;
  pending->url = giftIcon;
  pending->completion = std::move(completion);
  // From here on an earlier fill is disowned: its delayed call or notification handler still holds
  // the old Pending, sees that it differs from pending_ and does nothing.
  pending_ = pending;
  // Until it is filled the bar lives in its delayed call, which the loop holds (and lets go of
  // when it ends); the bar never holds itself.
  const auto self = std::static_pointer_cast<GiftPromptBarView>(shared_from_this());
  const std::weak_ptr<GiftPromptBarView> weak = self;
  auto& loop = platform::RunLoop::main();
  // A bar always completes on a later turn, as a loaded icon would.
  if (!isWebAddress(giftIcon)) {
    loop.performAfterDelay(this, "promptBarFill", platform::Duration::zero(), [self, pending] {
      if (self->pending_ == pending) self->filled(nullptr);
    });
    return;
  }
  if (ImageFileManager::fileExistsForResourceAtURL(giftIcon)) {
    const auto path = ImageFileManager::getImageStoragePathWithUrl(giftIcon);
    // The icon is read now but shown on a later turn. Without a storage path it is null, and the
    // bar is filled without an icon.
    auto icon = path ? ui::Image::fromFile(*path) : nullptr;
    loop.performAfterDelay(this, "promptBarFill", platform::Duration::zero(), [self, pending, icon] {
      if (self->pending_ == pending) self->filled(icon);
    });
    return;
  }
  // The observation is the pending fill's own: its handler holds the bar and the fill weakly.
  pending->downloads = platform::NotificationCenter::defaultCenter().observe(
      kImageDownloadNotification, nullptr,
      [weak, waiting = std::weak_ptr<Pending>(pending)](const platform::Notification& n) {
        const auto bar = weak.lock();
        const auto pending = waiting.lock();
        if (!bar || !pending || bar->pending_ != pending) return;
        const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
        // Results for other addresses arrive under the same notification name, so only the one for
        // this fill's address goes on.
        if (!item || !*item || (*item)->imageUrl != pending->url) return;
        const int* error = n.value<int>(kImageDownloadErrorCodeKey);
        // A missing error code counts as a failure, like a non-zero one. A failure still reaches
        // filled() with a null icon, so the bar does not wait out the remaining seconds.
        ui::ImageRef icon = (error && *error == 0) ? (*item)->image : nullptr;
        if (!icon && error && *error == 0 && !(*item)->imagePath.empty())
          icon = ui::Image::fromFile((*item)->imagePath);
        bar->filled(icon);
      });
  // The strong self in this call is what keeps the bar alive while it waits. If no result has come
  // after 5 s, the bar is filled without an icon.
  loop.performAfterDelay(this, "promptBarIconWait", platform::seconds(kIconWaitSeconds), [self, pending] {
    if (self->pending_ == pending) self->filled(nullptr);
  });
  // Asked for last: the observer and the time limit are already in place, so even a result posted
  // during this call is heard.
  ImageDownLoadManager::shareImageDownLoadManager().addToWaitQueueWithUrl(giftIcon, {}, this, true, true);
}

// Sets the views directly and leaves pending_ alone, so a fill still under way will overwrite this
// one when it ends. A count of 10 asks for "live_gift_count_10.png".
void GiftPromptBarView::playPromptAnimationWithSrcUserName(const std::string& name, int32_t count,
                                                           ui::ImageRef giftIcon) {
  srcUserNameLabel_->setText(name);
  giftCountImageView_->setImage(ui::Image::named("live_gift_count_" + std::to_string(count) + ".png"));
  giftIconImage_ = std::move(giftIcon);
  giftIconImageView_->setImage(giftIconImage_);
}

void GiftPromptBarView::filled(ui::ImageRef icon) {
  // Moving out leaves pending_ null, so a second call for the same fill returns at the next line
  // and the completion runs only once.
  const auto pending = std::move(pending_);
  if (!pending) return;
  // Cancelling the delayed call lets go of what held the bar: hold it until this returns.
  const auto self = shared_from_this();
  platform::RunLoop::main().cancelPerforms(this);
  pending->downloads.reset();
  playPromptAnimationWithSrcUserName(pending->name, pending->count, std::move(icon));
  // Called last, when pending_ and the delayed calls are already cleared, so a completion may
  // start the next play on this bar without it being cancelled here. The answer is true even when
  // no icon was had.
  if (pending->completion) pending->completion(true);
}
