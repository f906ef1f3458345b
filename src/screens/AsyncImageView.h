#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

class AsyncImageView;

// Taps on the view (optional).
class AsyncImageViewDelegate {
 public:
  virtual ~AsyncImageViewDelegate() = default;
  virtual void asyncImageViewDidTap(AsyncImageView& /*view*/) {}
};

// Download progress of the view (all optional). Codes of asyncImageViewLoadingFail.
class AsyncImageViewDownloadDelegate {
 public:
  static constexpr int32_t kNotDownloadable = 1;  // the URL is not an http, https or ftp URL
  static constexpr int32_t kDownloadFailed = 2;

  virtual ~AsyncImageViewDownloadDelegate() = default;
  virtual void asyncImageViewStartLoadingWithFinalUrl(const std::string& /*url*/) {}
  virtual void asyncImageViewLoadingFinish(AsyncImageView& /*view*/) {}
  virtual void asyncImageViewLoadingFail(int32_t /*code*/, const std::string& /*url*/) {}
};

// Makes colour ranges of a picture transparent before it is shown; the processed picture is
// cached next to the original under its own suffix. The system writes it as a dictionary with
// the keys "kTransparencyRGBScopeList", "kTransparencyDstImageSuffix" and
// "kTransparencyDstImageType".
struct TransparencyInfo {
  // Lowest and highest red, green and blue (0…255, bounds included), in that order. With fewer
  // than six numbers nothing is made transparent.
  std::vector<int> rgbScopeList;
  std::string dstImageSuffix;
  // 1: stored as JPEG at quality 1.0; anything else: PNG.
  int dstImageType = 0;
  static constexpr int kJpeg = 1;
};

// The view every screen uses to show a picture given by URL. It shows the cached copy at once
// when there is one (else a placeholder), queues the download with the shared scheduler
// (ImageDownLoadManager), follows the scheduler's notifications by URL and, when a download
// brings new content, swaps the picture with a fade (1 s out, 1 s in, on the run loop's clock).
// It can fall back once to a standby URL, show the picture in an image view or as the
// background of a tappable button, and make colour ranges transparent.
//
// Threads: main thread only; both notifications arrive there.
class AsyncImageView : public platform::ui::View {
 public:
  // Pictures larger than this many points are shown reduced to kShownLongestSide pixels.
  static constexpr double kMaxShownPoints = 3145728;
  static constexpr int kShownLongestSide = 2048;
  static constexpr double kFadeSeconds = 1.0;
  static constexpr int kNoWaitingIndicator = -1;

  AsyncImageView();
  explicit AsyncImageView(const platform::ui::Rect& frame);
  ~AsyncImageView() override;
  std::string className() const override { return "AsyncImageView"; }

  // ---- Loading --------------------------------------------------------------------------------
  // Button presentation unless named otherwise; each clears the fallback URL, the placeholder
  // and the transparency unless it takes them.
  void loadImageWithUrl(const std::string& url, bool needCache, bool immediately,
                        std::optional<TransparencyInfo> transparencyInfo);
  void loadImageWithUrl(const std::string& url, const std::string& standbyUrl, bool needCache, bool immediately);
  // needRefresh changes nothing; the cache flag is on.
  void loadImageWithUrlNeedRefresh(const std::string& url, bool needRefresh, bool immediately);
  void loadImageWithUrl(const std::string& url, platform::ui::ImageRef placeholderImage, bool needCache,
                        bool immediately);
  // Image-view presentation.
  void loadImageByImageViewWithUrl(const std::string& url, bool needCache, bool immediately);
  // Despite its name a button presentation, exactly as loadImageWithUrlNeedRefresh.
  void loadImageByImageViewWithUrlNeedRefresh(const std::string& url, bool needRefresh, bool immediately);

  // Queue downloads without showing anything.
  static void preloadImageWithUrl(const std::string& url, bool needCache, bool immediately);
  static void preloadImageWithUrlList(const std::vector<std::string>& urls, bool needCache, bool immediately);

  // Pictures the caller already has, as the button's background.
  void setButtonBackground(platform::ui::ImageRef image);
  void setButtonBackground(platform::ui::ImageRef image, platform::ui::ImageRef highlighted);
  // The picture of the image-view child (none in the button presentation).
  platform::ui::ImageRef image() const;

  // ---- Properties -----------------------------------------------------------------------------
  void setDelegate(std::weak_ptr<AsyncImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setDownloadDelegate(std::weak_ptr<AsyncImageViewDownloadDelegate> d) { downloadDelegate_ = std::move(d); }
  std::shared_ptr<void> currentItem() const { return currentItem_; }
  void setCurrentItem(std::shared_ptr<void> item) { currentItem_ = std::move(item); }
  int waitingIndicatorStyle() const { return waitingIndicatorStyle_; }
  void setWaitingIndicatorStyle(int style) { waitingIndicatorStyle_ = style; }
  platform::ui::ContentMode imageContentMode() const { return imageContentMode_; }
  void setImageContentMode(platform::ui::ContentMode mode) { imageContentMode_ = mode; }
  bool isClipsBounds() const { return isClipsBounds_; }
  void setIsClipsBounds(bool clips) { isClipsBounds_ = clips; }
  int32_t expireIntervalForLocalImage() const { return expireIntervalForLocalImage_; }
  void setExpireIntervalForLocalImage(int32_t seconds) { expireIntervalForLocalImage_ = seconds; }

  // ---- State (read-only) ----------------------------------------------------------------------
  const std::string& currentUrl() const { return currentUrl_; }
  const std::string& standByUrl() const { return standByUrl_; }
  bool isUsedStandByUrl() const { return isUsedStandByUrl_; }
  bool isLoadStandByImg() const { return isLoadStandByImg_; }
  bool isRefreshImage() const { return isRefreshImage_; }
  platform::ui::ImageRef placeholderImage() const { return placeholderImage_; }
  std::shared_ptr<platform::ui::ImageView> placeholderImageView() const { return placeholderImageView_; }
  std::shared_ptr<platform::ui::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<platform::ui::Button> imageViewButton() const { return imageViewButton_; }
  std::shared_ptr<platform::ui::ActivityIndicatorView> waitingView() const { return waitingView_; }

  // The tap handler (the tap recognizer and the button call it).
  void tapAsyncImageView();

 protected:
  void didMoveToSuperview() override;

 private:
  enum class Presentation { kButton, kImageView };

  void prepare(Presentation presentation, bool immediately);
  void checkImageUrl(const std::string& url, bool cacheSetting, platform::ui::ImageRef placeholder, bool immediately);
  static bool checkDownloadUrl(const std::string& url);
  void removePresentationChild();
  void makeButtonIfMissing();
  void observeStart();
  void observeFinish();
  void showPlaceholder(platform::ui::ImageRef placeholder);
  void loadLocalImageData();
  void startDownloadingImageDataWithUrl(const std::string& url);
  void loadImageWithStandbyUrl();
  void onImageDownloadDidStarted(const platform::Notification& n);
  void onNotifyCacheImageGot(const platform::Notification& n);
  void stopWaitingIndicator();
  void refreshWithImage(platform::ui::ImageRef image, bool animated);
  void setPresentedPicture(const platform::ui::ImageRef& image);
  static bool isCorrectImage(const platform::ui::ImageRef& image);
  // The transparency-processed picture of `url`'s cache file, stored under the suffix.
  platform::ui::ImageRef dealImageTransparencyWithImageUrl(const std::string& url) const;
  std::shared_ptr<AsyncImageViewDownloadDelegate> downloadDelegate() const { return downloadDelegate_.lock(); }

  std::weak_ptr<AsyncImageViewDelegate> delegate_;
  std::weak_ptr<AsyncImageViewDownloadDelegate> downloadDelegate_;
  std::shared_ptr<void> currentItem_;
  int waitingIndicatorStyle_ = kNoWaitingIndicator;
  platform::ui::ContentMode imageContentMode_ = platform::ui::ContentMode::ScaleToFill;
  bool isClipsBounds_ = false;
  int32_t expireIntervalForLocalImage_ = 0;

  std::string currentUrl_;
  std::string standByUrl_;
  bool isUsedStandByUrl_ = false;
  bool isLoadStandByImg_ = false;
  platform::ui::ImageRef placeholderImage_;
  std::shared_ptr<platform::ui::ImageView> placeholderImageView_;
  std::shared_ptr<platform::ui::ImageView> imageView_;
  std::shared_ptr<platform::ui::Button> imageViewButton_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> waitingView_;
  bool isNeedCache_ = false;
  bool isImmediately_ = false;
  Presentation presentation_ = Presentation::kButton;
  bool isRefreshImage_ = false;
  std::optional<TransparencyInfo> transparencyInfo_;

  std::shared_ptr<platform::ui::GestureRecognizer> tapRecognizer_;
  platform::ObserverToken startObservation_;
  platform::ObserverToken finishObservation_;
};
