/*
 * Shows the picture of a URL in a child button or image view: a stored copy at once, a downloaded
 * one later with a fade. A load sets its options, then checkImageUrl shows what the disk has,
 * observes the download notifications and queues the download. Those notifications are not
 * addressed to one view, so currentUrl_ and standByUrl_ decide which ones a view takes. A failed
 * download can fall back once to standByUrl_. When transparencyInfo_ is set, a colour range is
 * cleared from the picture and the outcome is stored under its own suffix.
 */
#include "screens/AsyncImageView.h"

#include <filesystem>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFileManager.h"
#include "foundation/ImageAdditions.h"
#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/ImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {

// Children are made with the view's bounds; this mask keeps them filling it when it is resized
// later.
constexpr unsigned kFillParent = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight;
constexpr unsigned kNormal = ui::ControlStateNormal;
constexpr unsigned kHighlighted = ui::ControlStateHighlighted;

ImageDownLoadManager& scheduler() { return ImageDownLoadManager::shareImageDownLoadManager(); }

// A stored download, decoded once while the file stays as it is: a banner shows its pages again
// and again.
ui::ImageRef decodeFile(const std::optional<std::string>& path) {
  if (!path) return nullptr;
  return platform::graphics::ImageCache::shared().pictureOfFile(*path);
}

bool hasTransparentPixel(const ui::Image& image) {
  for (int y = 0; y < image.pixelHeight(); ++y) {
    // Rows are addressed by stride, not width * 4, because a row may carry padding after its last
    // pixel.
    const uint8_t* row = image.data() + std::size_t(y) * std::size_t(image.stride());
    for (int x = 0; x < image.pixelWidth(); ++x) {
      // Partly transparent pixels count too: an alpha of 254 is enough to answer true.
      if (row[std::size_t(x) * 4 + 3] != 0xff) return true;  // alpha of 0xAARRGGBB, little-endian
    }
  }
  return false;
}

// Every opaque pixel whose red, green and blue lie within the ranges becomes transparent.
ui::ImageRef maskImage(const ui::Image& image, const std::vector<int>& ranges) {
  // `ranges` holds inclusive bounds in the order red low, red high, green low, green high, blue
  // low, blue high, so it needs at least six entries; the caller checks that. For example {250,
  // 255, 250, 255, 250, 255} clears the near-white pixels.
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  auto within = [&](int value, int channel) {
    return value >= ranges[std::size_t(channel) * 2] && value <= ranges[std::size_t(channel) * 2 + 1];
  };
  std::size_t at = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = image.data() + std::size_t(y) * std::size_t(image.stride());
    for (int x = 0; x < w; ++x, at += 4) {
      const uint8_t* p = row + std::size_t(x) * 4;  // B, G, R, A premultiplied (little-endian)
      const int a = p[3];
      // Undoes the premultiplication with rounding, so the ranges compare real colours: c = 64 at
      // a = 128 gives (16320 + 64) / 128 = 128. Zero alpha would divide by zero and counts as
      // black; the cap holds a channel larger than its alpha at 255.
      auto straight = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
      const int r = straight(p[2]), g = straight(p[1]), b = straight(p[0]);
      const bool clear = within(r, 0) && within(g, 1) && within(b, 2);
      rgba[at] = uint8_t(r);
      rgba[at + 1] = uint8_t(g);
      rgba[at + 2] = uint8_t(b);
      // A cleared pixel keeps its colour bytes and loses only its alpha; the others keep the alpha
      // they had.
      rgba[at + 3] = clear ? 0 : uint8_t(a);
    }
  }
  return ui::Image::fromRGBA(w, h, rgba, image.scale());
}

}  // namespace

AsyncImageView::AsyncImageView() : AsyncImageView(ui::Rect{}) {}

AsyncImageView::AsyncImageView(const ui::Rect& frame) : ui::View(frame) {}

// The tap recognizer is attached once the view is held (a recognizer refers to its view), at
// the latest when it enters a tree, the only place touches reach it.
void AsyncImageView::didMoveToSuperview() {
  ui::View::didMoveToSuperview();
  // The recognizer is made once and kept through later moves; a call without a superview makes
  // none.
  if (tapRecognizer_ || !superview()) return;
  tapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>();
  tapRecognizer_->addTarget(std::static_pointer_cast<AsyncImageView>(shared_from_this()),
                            [](AsyncImageView& self, ui::GestureRecognizer& r) {
                              if (r.state() == ui::GestureState::Ended) self.tapAsyncImageView();
                            });
  addGestureRecognizer(tapRecognizer_);
}

AsyncImageView::~AsyncImageView() {
  // Queued items name this view by raw pointer, so its downloads are cancelled before that pointer
  // dangles. The check covers a view that outlives the shared manager, as can happen at program
  // exit.
  if (!ImageDownLoadManager::sharedManagerIsGone()) scheduler().cancelDownloadWithOwner(this);
}

// ---- Loading -------------------------------------------------------------------------------------

void AsyncImageView::prepare(Presentation presentation, bool immediately) {
  // Must run before checkImageUrl, which removes the old child according to presentation_.
  // Clearing isUsedStandByUrl_ gives each new load its own single try of the fallback.
  presentation_ = presentation;
  isUsedStandByUrl_ = false;
  isImmediately_ = immediately;
}

void AsyncImageView::loadImageWithUrl(const std::string& url, bool needCache, bool immediately,
                                      std::optional<TransparencyInfo> transparencyInfo) {
  prepare(Presentation::kButton, immediately);
  // Cleared so that a failure of this load cannot fall back to the URL of an earlier one.
  standByUrl_.clear();
  transparencyInfo_ = std::move(transparencyInfo);
  checkImageUrl(url, needCache, nullptr, immediately);
}

void AsyncImageView::loadImageWithUrl(const std::string& url, const std::string& standbyUrl, bool needCache,
                                      bool immediately) {
  prepare(Presentation::kButton, immediately);
  // Set before checkImageUrl, which may show the fallback's stored picture while the main URL is
  // still downloading.
  standByUrl_ = standbyUrl;
  transparencyInfo_.reset();
  checkImageUrl(url, needCache, nullptr, immediately);
}

void AsyncImageView::loadImageWithUrlNeedRefresh(const std::string& url, bool /*needRefresh*/, bool immediately) {
  prepare(Presentation::kButton, immediately);
  standByUrl_.clear();
  transparencyInfo_.reset();
  // This load has no cache parameter and always asks for the download to be stored.
  checkImageUrl(url, true, nullptr, immediately);
}

void AsyncImageView::loadImageWithUrl(const std::string& url, ui::ImageRef placeholderImage, bool needCache,
                                      bool immediately) {
  prepare(Presentation::kButton, immediately);
  standByUrl_.clear();
  transparencyInfo_.reset();
  // The placeholder appears only when the URL has no stored file.
  checkImageUrl(url, needCache, std::move(placeholderImage), immediately);
}

void AsyncImageView::loadImageByImageViewWithUrl(const std::string& url, bool needCache, bool immediately) {
  // The picture goes into a plain image view, the child that image() reads.
  prepare(Presentation::kImageView, immediately);
  standByUrl_.clear();
  transparencyInfo_.reset();
  checkImageUrl(url, needCache, nullptr, immediately);
}

void AsyncImageView::loadImageByImageViewWithUrlNeedRefresh(const std::string& url, bool needRefresh,
                                                            bool immediately) {
  loadImageWithUrlNeedRefresh(url, needRefresh, immediately);
}

void AsyncImageView::preloadImageWithUrl(const std::string& url, bool needCache, bool immediately) {
  // Only queues the download: no member changes, so what the view shows now stays.
  scheduler().addToWaitQueueWithUrl(url, {}, &typeid(AsyncImageView), immediately, needCache);
}

void AsyncImageView::preloadImageWithUrlList(const std::vector<std::string>& urls, bool needCache, bool immediately) {
  scheduler().addToWaitQueueWithUrlArray(urls, {}, &typeid(AsyncImageView), immediately, needCache);
}

bool AsyncImageView::checkDownloadUrl(const std::string& url) {
  // Only the start of the text is compared, in lower case; an empty string or a bare file path is
  // refused.
  return url.starts_with("http://") || url.starts_with("https://") || url.starts_with("ftp://");
}

void AsyncImageView::checkImageUrl(const std::string& url, bool cacheSetting, ui::ImageRef placeholder,
                                   bool immediately) {
  // A refused URL queues nothing: the delegate hears kNotDownloadable and the view loses the
  // picture it had.
  if (!checkDownloadUrl(url)) {
    if (auto d = downloadDelegate())
      d->asyncImageViewLoadingFail(AsyncImageViewDownloadDelegate::kNotDownloadable, url);
    removePresentationChild();
    return;
  }
  // Set before the observers are made, because their handlers compare each item's URL with it.
  currentUrl_ = url;
  if (isUsedStandByUrl_) standByUrl_.clear();  // the fallback is tried once
  const bool cached = ImageFileManager::fileExistsForResourceAtURL(url);
  removePresentationChild();  // a reused view never shows the previous picture
  // Both observations begin before the download is queued, so a notification posted during that
  // call is not missed.
  observeStart();
  observeFinish();
  bool showLocal = cached;
  isLoadStandByImg_ = false;
  if (!cached) {
    // What shows first, in order: the URL's own stored file, the fallback's stored file, the
    // placeholder. A stored fallback only fills the wait, since the main URL is still requested
    // below.
    if (!standByUrl_.empty() && ImageFileManager::fileExistsForResourceAtURL(standByUrl_)) {
      showLocal = true;
      isLoadStandByImg_ = true;
    } else if (placeholder) {
      showPlaceholder(std::move(placeholder));
    }
  }
  if (showLocal) loadLocalImageData();
  // startDownloadingImageDataWithUrl copies both settings into its item, so they are set first.
  // The fallback path skips prepare and gets its isImmediately_ here.
  isNeedCache_ = cacheSetting;
  isImmediately_ = immediately;
  // Queued even when a stored copy is on show; the finish handler replaces that copy only if the
  // item reports an update.
  startDownloadingImageDataWithUrl(url);
}

void AsyncImageView::removePresentationChild() {
  // Dropping the pointer also stops a fade still running on the old child from putting its picture
  // in: the fade compares its child with these members.
  if (presentation_ == Presentation::kButton) {
    if (imageViewButton_) imageViewButton_->removeFromSuperview();
    imageViewButton_.reset();
  } else {
    if (imageView_) imageView_->removeFromSuperview();
    imageView_.reset();
  }
}

void AsyncImageView::observeStart() {
  // The callback holds a raw `this`; that works because the token is a member and ends the
  // observation with the view. Assigning a new token replaces the observation of the previous
  // load.
  startObservation_ = platform::NotificationCenter::defaultCenter().observe(
      kImageDowdloadDidStarted, nullptr, [this](const platform::Notification& n) { onImageDownloadDidStarted(n); });
}

void AsyncImageView::observeFinish() {
  finishObservation_ = platform::NotificationCenter::defaultCenter().observe(
      kImageDownloadNotification, nullptr, [this](const platform::Notification& n) { onNotifyCacheImageGot(n); });
}

void AsyncImageView::showPlaceholder(ui::ImageRef placeholder) {
  // Besides holding the picture, placeholderImage_ tells refreshWithImage that a placeholder has
  // to be taken down.
  placeholderImage_ = std::move(placeholder);
  if (!placeholderImageView_) {
    placeholderImageView_ = std::make_shared<ui::ImageView>(bounds());
    placeholderImageView_->setContentMode(ui::ContentMode::Center);
    placeholderImageView_->setAutoresizingMask(kFillParent);
  }
  placeholderImageView_->setImage(placeholderImage_);
  // Index 0 puts it beneath the other children, so a spinner or picture added later covers it.
  insertSubviewAt(placeholderImageView_, 0);
}

void AsyncImageView::loadLocalImageData() {
  const std::string& url = isLoadStandByImg_ ? standByUrl_ : currentUrl_;
  ui::ImageRef picture;
  if (transparencyInfo_) {
    // A masked file from an earlier load saves the pixel work; without one the stored original is
    // masked now. If that fails too, the original is shown as it is.
    picture = decodeFile(ImageFileManager::getImageStoragePathWithUrl(url, transparencyInfo_->dstImageSuffix));
    if (!picture) picture = dealImageTransparencyWithImageUrl(url);
  }
  if (!picture) picture = decodeFile(ImageFileManager::getImageStoragePathWithUrl(url));
  // An unreadable file shows nothing here and leaves the view to the download. No fade, as this
  // picture is meant to be there at once.
  if (picture) refreshWithImage(std::move(picture), false);
}

void AsyncImageView::startDownloadingImageDataWithUrl(const std::string& url) {
  auto item = std::make_shared<ImageDownloadOperationItem>();
  // The same pointer the destructor passes to cancel this view's downloads.
  item->owner = this;
  item->imageUrl = url;
  item->needsCache = isNeedCache_;
  item->shouldStartImmediately = isImmediately_;
  item->shouldLoadImageIfNoUpdated = false;
  item->expireIntervalForLocalImage = expireIntervalForLocalImage_;
  scheduler().addToWaitQueueWithOperationItem(std::move(item));
}

void AsyncImageView::loadImageWithStandbyUrl() {
  isUsedStandByUrl_ = true;
  // The copy is needed: checkImageUrl takes its URL by reference and clears standByUrl_ on this
  // path, which would empty its own argument midway.
  const std::string fallback = standByUrl_;
  checkImageUrl(fallback, true, nullptr, true);
}

// ---- Notifications -------------------------------------------------------------------------------

namespace {

std::shared_ptr<const ImageDownloadOperationItem> itemOf(const platform::Notification& n) {
  // Yields null when the notification carries no such item; otherwise the returned pointer keeps
  // the item alive through the handler.
  const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
  return item ? *item : nullptr;
}

}  // namespace

void AsyncImageView::onImageDownloadDidStarted(const platform::Notification& n) {
  const auto item = itemOf(n);
  // Downloads of other views arrive here too; only the current URL or a fallback that is set
  // concerns this one.
  if (!item || (item->imageUrl != currentUrl_ && (standByUrl_.empty() || item->imageUrl != standByUrl_))) return;
  // One start is enough for a load; hearing a second would add another spinner over the first.
  startObservation_.reset();
  // A negative style means no spinner, and a value above Gray's is taken as Gray.
  if (waitingIndicatorStyle_ >= 0) {
    const auto style = static_cast<ui::ActivityIndicatorView::Style>(
        std::min(waitingIndicatorStyle_, static_cast<int>(ui::ActivityIndicatorView::Style::Gray)));
    waitingView_ = std::make_shared<ui::ActivityIndicatorView>(style);
    // The centre is in the view's own coordinates: bounds of 80 by 60 put it at (40, 30).
    waitingView_->setCenter(ui::Point{bounds().width() / 2, bounds().height() / 2});
    addSubview(waitingView_);
    waitingView_->startAnimating();
  }
  // While the fallback is being tried, currentUrl_ already holds the fallback's address.
  if (auto d = downloadDelegate()) d->asyncImageViewStartLoadingWithFinalUrl(currentUrl_);
}

void AsyncImageView::stopWaitingIndicator() {
  // Does nothing when no spinner was made, so the finish handler can call it for success and
  // failure alike.
  if (!waitingView_) return;
  waitingView_->stopAnimating();
  waitingView_->removeFromSuperview();
  waitingView_.reset();
}

void AsyncImageView::onNotifyCacheImageGot(const platform::Notification& n) {
  const auto item = itemOf(n);
  if (!item || (item->imageUrl != currentUrl_ && (standByUrl_.empty() || item->imageUrl != standByUrl_))) return;
  if (!standByUrl_.empty() && standByUrl_ == item->imageUrl) finishObservation_.reset();
  stopWaitingIndicator();
  const int* code = n.value<int>(kImageDownloadErrorCodeKey);
  // A missing code counts as success, just like zero.
  if (code && *code != 0) {
    // Kept for the delegate, which hears of the URL that failed although currentUrl_ has moved on
    // to the fallback by then.
    const std::string failed = item->imageUrl;
    // This cannot loop: the retry clears standByUrl_, so a failure of the fallback finds nothing
    // further to try.
    if (!standByUrl_.empty() && standByUrl_ != failed) {
      observeStart();
      loadImageWithStandbyUrl();
    }
    // Still observing: a later successful download of the URL, asked for by anyone, updates the view.
    if (auto d = downloadDelegate())
      d->asyncImageViewLoadingFail(AsyncImageViewDownloadDelegate::kDownloadFailed, failed);
    return;
  }
  finishObservation_.reset();
  // Without an update the stored copy stays as it is, with no fade. The delegate is told of the
  // finish either way.
  if (item->hasUpdateSinceLastLocal && isCorrectImage(item->image)) {
    ui::ImageRef picture = item->image;
    if (transparencyInfo_) {
      // Masking reads the stored file, not the item's image; if it yields nothing, the unmasked
      // download is shown.
      if (auto processed = dealImageTransparencyWithImageUrl(item->imageUrl)) picture = std::move(processed);
    }
    isRefreshImage_ = true;
    refreshWithImage(std::move(picture), true);
  }
  if (auto d = downloadDelegate()) d->asyncImageViewLoadingFinish(*this);
}

// ---- Showing -------------------------------------------------------------------------------------

bool AsyncImageView::isCorrectImage(const ui::ImageRef& image) {
  // Refuses null and pictures of at most 1 by 1 point; one of 1 by 40 passes, as both sides must
  // be that small.
  return image && !(image->size().width <= 1 && image->size().height <= 1);
}

void AsyncImageView::setPresentedPicture(const ui::ImageRef& image) {
  // The child of the current presentation must exist; refreshWithImage makes it before calling
  // here.
  if (presentation_ == Presentation::kButton) {
    imageViewButton_->setBackgroundImage(image, kNormal);
    imageViewButton_->setContentMode(imageContentMode_);
    for (const auto& sub : imageViewButton_->subviews()) sub->setContentMode(imageContentMode_);
  } else {
    imageView_->setImage(image);
  }
}

void AsyncImageView::refreshWithImage(ui::ImageRef image, bool animated) {
  // `image` must not be null. The limit is on the area in points, and if reducing fails the full
  // picture is used.
  if (image->size().width * image->size().height > kMaxShownPoints) {
    if (auto reduced = compressByDesiredHeight(image, kShownLongestSide)) image = std::move(reduced);
  }
  std::shared_ptr<ui::View> child;
  if (presentation_ == Presentation::kButton) {
    makeButtonIfMissing();
    child = imageViewButton_;
  } else {
    if (!imageView_) {
      imageView_ = std::make_shared<ui::ImageView>(bounds());
      imageView_->setAutoresizingMask(kFillParent);
      imageView_->setContentMode(imageContentMode_);
      imageView_->setClipsToBounds(isClipsBounds_);
      addSubview(imageView_);
    }
    child = imageView_;
  }
  // Lifts the picture over the placeholder, and over a spinner if one is still there.
  bringSubviewToFront(child.get());
  if (animated) {
    // Out, swap, in; the steps hold the view weakly and act on the child they started with.
    std::weak_ptr<AsyncImageView> weak = std::static_pointer_cast<AsyncImageView>(shared_from_this());
    std::weak_ptr<ui::View> weakChild = child;
    ui::animate(
        kFadeSeconds, [child] { child->setAlpha(0); },
        [weak, weakChild, image](bool) {
          auto self = weak.lock();
          auto c = weakChild.lock();
          if (!self || !c) return;
          // A load begun during the fade-out has dropped this child, so the outdated picture is
          // not put into its successor.
          if (c == self->imageViewButton_ || c == self->imageView_) self->setPresentedPicture(image);
          ui::animate(
              kFadeSeconds, [c] { c->setAlpha(1); },
              [weak](bool) {
                // isRefreshImage_ stays true from the finished download until the fade-in has
                // ended.
                if (auto s = weak.lock()) s->isRefreshImage_ = false;
              });
        });
  } else {
    setPresentedPicture(image);
  }
  // Taken down at once, without waiting for the fade; the image view itself is kept for the next
  // placeholder.
  if (placeholderImage_) {
    if (placeholderImageView_) placeholderImageView_->removeFromSuperview();
    placeholderImage_.reset();
  }
}

// ---- Transparency --------------------------------------------------------------------------------

ui::ImageRef AsyncImageView::dealImageTransparencyWithImageUrl(const std::string& url) const {
  // Six bounds are needed, two for each colour. Null tells the callers to go on with the unmasked
  // picture.
  if (!transparencyInfo_ || transparencyInfo_->rgbScopeList.size() < 6) return nullptr;
  ui::ImageRef picture = decodeFile(ImageFileManager::getImageStoragePathWithUrl(url));
  if (!picture) return nullptr;
  if (hasTransparentPixel(*picture)) {
    // The ranges apply to an opaque picture: flatten it as the JPEG it would be stored as.
    const auto jpeg = jpegRepresentation(*picture, 1.0);
    if (!jpeg) return nullptr;
    // Passing the scale on keeps the picture's size in points unchanged.
    picture = ui::Image::fromData(*jpeg, picture->scale());
    if (!picture) return nullptr;
  }
  ui::ImageRef masked = maskImage(*picture, transparencyInfo_->rgbScopeList);
  if (!masked) return nullptr;
  // The same URL and suffix loadLocalImageData looks up first, so the next load finds this
  // outcome.
  const auto destination = ImageFileManager::getImageStoragePathWithUrl(url, transparencyInfo_->dstImageSuffix);
  if (destination) {
    std::error_code ec;
    // The error_code overload does not throw on failure, and a file that does not exist is no
    // error.
    std::filesystem::remove(*destination, ec);
    const auto bytes = transparencyInfo_->dstImageType == TransparencyInfo::kJpeg ? jpegRepresentation(*masked, 1.0)
                                                                                  : pngRepresentation(*masked);
    if (bytes) {
      // Only the owner may read or write the file. The file merely saves work later, so the masked
      // picture is returned even when nothing could be written.
      platform::AtomicFile::writeUnflushed(
          *destination, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), 0600);
    }
  }
  return masked;
}

// ---- Others --------------------------------------------------------------------------------------

void AsyncImageView::setButtonBackground(ui::ImageRef image) { setButtonBackground(std::move(image), nullptr); }

void AsyncImageView::setButtonBackground(ui::ImageRef image, ui::ImageRef highlighted) {
  // Works without a load, but a later load in the button presentation removes this button along
  // with its backgrounds.
  makeButtonIfMissing();
  imageViewButton_->setBackgroundImage(std::move(image), kNormal);
  // Null leaves the highlighted picture as it was instead of clearing it.
  if (highlighted) imageViewButton_->setBackgroundImage(std::move(highlighted), kHighlighted);
}

void AsyncImageView::makeButtonIfMissing() {
  if (imageViewButton_) return;
  imageViewButton_ = std::make_shared<ui::Button>(bounds(), ui::ButtonType::Custom);
  imageViewButton_->setAutoresizingMask(kFillParent);
  // The view must already be held by a shared_ptr here, so this cannot run from a constructor. The
  // button reports its taps through the same method as the recognizer.
  imageViewButton_->addTarget(
      std::static_pointer_cast<AsyncImageView>(shared_from_this()), "tapAsyncImageView",
      [](AsyncImageView& self, ui::Control&) { self.tapAsyncImageView(); }, ui::ControlEventTouchUpInside);
  addSubview(imageViewButton_);
}

// A picture shown in the button is not reported; the answer is then null unless an image view
// exists as well.
ui::ImageRef AsyncImageView::image() const { return imageView_ ? imageView_->image() : nullptr; }

void AsyncImageView::tapAsyncImageView() {
  // The delegate is held weakly: once it is gone, taps are ignored.
  if (auto d = delegate_.lock()) d->asyncImageViewDidTap(*this);
}
