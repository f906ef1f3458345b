#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "liveroom/QVLiveManagerDelegate.h"
#include "platform/Clock.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LazyScrollView.h"
#include "screens/BaseUIViewController.h"

class QVLiveManager;
class QVLiveVideoViewController;
class QVMovieKitView;
namespace platform::ui {
class Button;
class TapGestureRecognizer;
}  // namespace platform::ui

// Posted (no object) when the user taps the video area anywhere but on an arrow.
inline constexpr char QVTapGestureNotificationName[] = "QVTapGestureNotificationName";

// The room's video area: one 320 x 240 page per microphone slot in a paged, circular scroll
// view (outlet "backScrollView" of the layout "QVMediaPlayerViewController"). The page of a slot
// shows the slot's engine video (tag 2200) or an overlay that says why none shows: starting,
// no performer, no video, no media, retry. The area is the live manager's delegate: the engine's
// per-slot events and the chat session's loss arrive here and become overlays, page moves,
// play status values and usage-log records. Page changes by drag or arrow are handed to the
// manager (setCurrentMicIndex) and posted as ChangeLeft/RightMicToCurrentMicNotificationName;
// a tap on the area posts QVTapGestureNotificationName.
//
// Pages and overlays are built once when the view loads and only reordered afterwards; the
// engine's view of a slot is shown through one kit view per engine view, re-added and resized.
//
// Threads: main thread only (the manager's delegate calls, the scroll view's callbacks, the tap
// and the 10 s retry after no media, which holds the area weakly). Made with create().
class QVMediaPlayerViewController : public BaseUIViewController,
                                    public QVLiveManagerDelegate,
                                    public platform::ui::LazyScrollViewDelegate,
                                    public platform::ui::GestureRecognizerDelegate {
 public:
  static constexpr char kLayoutName[] = "QVMediaPlayerViewController";

  // Tags inside a page view (the page of slot i is tagged kPageTagBase + i).
  static constexpr int kPageTagBase = 1000;
  static constexpr int kBlackViewTag = 1900;
  static constexpr int kNoVideoViewTag = 1200;
  static constexpr int kStartingViewTag = 1400;
  static constexpr int kNoMicUserViewTag = 1800;
  static constexpr int kNoMediaViewTag = 2100;
  static constexpr int kRetryViewTag = 2000;
  static constexpr int kVideoViewTag = 2200;

  static constexpr int kSlotCount = 3;
  static constexpr double kPageWidth = 320;
  static constexpr double kPageHeight = 240;
  // The picture of the grey overlays, centred on the area.
  static constexpr double kCentredImageWidth = 163;
  static constexpr double kCentredImageHeight = 142;
  // A slot without media is asked to play again this long after the report.
  static constexpr double kNoMediaRetrySeconds = 10;
  // A player ready later than this after its request is logged (kSlowStartActionCode).
  static constexpr double kSlowStartMs = 3000;
  static constexpr int32_t kSlowStartActionCode = 30000005;
  // A drag changes its noted direction once it has moved this far from the last noted offset.
  static constexpr int32_t kDirectionStepPoints = 50;
  // Where the current page rests in the scroll view (two page widths).
  static constexpr int32_t kRestingOffsetX = 640;

  enum class Direction : uint64_t { kLeft = 1, kRight = 2 };

  // The usage log's live-room record (LogCenter by default): code and values 1 to 6.
  using Value = std::optional<std::string>;
  using UsageLogger = std::function<void(int32_t code, const Value& v1, const Value& v2, const Value& v3,
                                         const Value& v4, const Value& v5, const Value& v6)>;

  // Becomes `manager`'s delegate at once. `manager` null: the one manager of the run.
  static std::shared_ptr<QVMediaPlayerViewController> create(std::shared_ptr<QVLiveManager> manager = nullptr,
                                                             std::string nibName = kLayoutName);
  QVMediaPlayerViewController(std::shared_ptr<QVLiveManager> manager, std::string nibName);
  ~QVMediaPlayerViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Called by the room screen -------------------------------------------------------------
  int32_t mediaPlayerNumber() const { return mediaPlayerNumber_; }
  void setMediaPlayerNumber(int32_t number) { mediaPlayerNumber_ = number; }
  // 3 or 2: that many pages, touches taken, arrows allowed; 1: three pages that ignore touches,
  // no bounce, no arrows; any other count: nothing.
  void showMediaPlayerWithPlayerNumber(int32_t number);
  // Notes the page as handled and moves there (direction chosen by the scroll view); posts nothing.
  void scrollToPage(int64_t page, bool animated);
  // Makes the arrows when missing; both show only when the room allows them and `showed`.
  // The duration is not used.
  void setGuideArrowsShowed(bool showed, double duration);

  // ---- QVLiveManagerDelegate -------------------------------------------------------------------
  [[nodiscard]] bool respondsToDidGotPlayerID() const override { return true; }
  void didGotPlayerID(int64_t playerID, bool isShowingMic, uint64_t micIndex, bool isRetry) override;
  void didFinishedInitPlayer(int32_t micIndex) override;
  void didVideoStartToRenderForPlayerID(int64_t playerID, const VideoView& view, int64_t micIndex) override;
  void didLostPlayerVideoView(const VideoView& view, int32_t micIndex) override;
  void didNoMedia(int32_t micIndex) override;
  void didNeedRecoverPlay(int32_t micIndex, const VideoView& view, bool isPlaying) override;
  void noUserOnMicFor(int32_t micIndex) override;
  void didDisconnectCASSessionWithDict(const platform::UserInfo& dict) override;
  void didEnterBackground(int32_t micIndex) override;
  void didEnterForeground(int32_t micIndex) override;
  void didEnableVideoPlayer(const VideoView& view, int64_t micIndex) override;

  // ---- Scroll view and gesture callbacks ---------------------------------------------------------
  void lazyScrollViewDidScroll(platform::ui::LazyScrollView& view, platform::ui::Point visibleOrigin) override;
  void lazyScrollViewDidEndDecelerating(platform::ui::LazyScrollView& view, std::size_t pageIndex) override;
  bool gestureRecognizerShouldReceiveTouch(platform::ui::GestureRecognizer& recognizer,
                                           const platform::ui::Touch& touch) override;
  void onClickedLeftArrow();
  void onClickedRightArrow();

  // ---- Views (for the room screen and tests) -----------------------------------------------------
  const std::shared_ptr<platform::ui::LazyScrollView>& backScrollView() const { return backScrollView_; }
  // The page controller of a page (0, 1, anything else: the third), made when missing.
  std::shared_ptr<QVLiveVideoViewController> controllerAtIndex(std::size_t page);
  // The page view of a slot (null for a slot outside 0..2).
  std::shared_ptr<platform::ui::View> getVideoBackgroundViewInMicIndex(int32_t micIndex);
  // The kit view that shows an engine view of the slot (made on first need, kept per engine view).
  std::shared_ptr<QVMovieKitView> kitViewForVideoView(const VideoView& view, int32_t micIndex);
  // Places a kit view of the slot's video in its page by the slot's video size.
  void setVideoViewFrame(platform::ui::View& view, int32_t micIndex);
  const std::shared_ptr<platform::ui::Button>& buttonLeftArrow() const { return buttonLeftArrow_; }
  const std::shared_ptr<platform::ui::Button>& buttonRightArrow() const { return buttonRightArrow_; }

  // ---- State (for tests) -----------------------------------------------------------------------
  bool needShowArrow() const { return needShowArrow_; }
  int64_t lastPageIndex() const { return lastPageIndex_; }
  Direction direction() const { return direction_; }
  void setUsageLogger(UsageLogger logger) { usageLogger_ = std::move(logger); }

 private:
  // Set-up of the pages and their overlays.
  void setVideoHolderViewConfig();
  void addGesture();
  void removeAllGesture();
  void initStateViews();
  void addAllStatusViewInParentView(platform::ui::View& page);
  std::shared_ptr<platform::ui::View> createBackgroundView(int tag) const;
  std::shared_ptr<platform::ui::View> overlayWithCentredImage(int tag, const std::string& imageName) const;
  std::shared_ptr<platform::ui::View> overlayFilledWithImage(int tag, const std::string& imageName) const;
  void makeArrowButtons();

  // Showing overlays; the page view's tag names the slot whose play status changes.
  void showCurrentViewInParentView(int32_t micIndex, int32_t playStatus);
  void showOverlay(int32_t micIndex, int tag, std::optional<int32_t> playStatus);
  void showPlayingViewInParentView(int32_t micIndex);
  // Adds the slot's kit view on top of its page; answers it (null without an engine view).
  std::shared_ptr<QVMovieKitView> addVideoViewOnTop(const VideoView& view, int32_t micIndex);

  // Pages.
  void dealScrollToNewPage(int64_t page);
  void moveByArrow(bool left);
  void handleTapGesture();
  void retryPlay(int32_t micIndex);
  void didStartUpCheck(int32_t micIndex);
  void becomeManagerDelegate();
  static bool isValidSlot(int64_t micIndex) { return micIndex >= 0 && micIndex < kSlotCount; }

  const std::shared_ptr<QVLiveManager> manager_;
  int32_t mediaPlayerNumber_ = 0;
  std::shared_ptr<QVLiveVideoViewController> firstVideoViewController_;
  std::shared_ptr<QVLiveVideoViewController> secondVideoViewController_;
  std::shared_ptr<QVLiveVideoViewController> thirdVideoViewController_;
  std::shared_ptr<platform::ui::LazyScrollView> backScrollView_;
  bool needShowArrow_ = false;
  std::shared_ptr<platform::ui::Button> buttonLeftArrow_;
  std::shared_ptr<platform::ui::Button> buttonRightArrow_;
  int32_t lastOriginX_ = 0;
  int64_t lastPageIndex_ = 0;
  Direction direction_ = Direction::kRight;
  // When the last player was requested (any slot), on the run loop's clock.
  platform::TimePoint audioInitTime_{};
  std::array<std::shared_ptr<QVMovieKitView>, kSlotCount> kitViews_{};
  std::shared_ptr<platform::ui::TapGestureRecognizer> tapRecognizer_;
  UsageLogger usageLogger_;
};
