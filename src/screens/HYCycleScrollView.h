#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class PageControl;
namespace platform {
class Timer;
}

// Hears a tap on a banner picture (0-based index). Held weakly.
class HYCycleScrollViewDelegate {
 public:
  virtual ~HYCycleScrollViewDelegate() = default;
  virtual void didSelectImageView(int /*index*/) {}
};

// The activity banner: remote pictures one page at a time, turning every 5 s and wrapping from
// the last to the first. The paging scroll view holds only three pages (previous, current,
// next) and rests on the middle one; reaching the first or the third moves the current page and
// rebuilds the three around it. A drag pauses the turning; 5 s after it ends the turning goes on.
//
// The turning timer runs only while the banner is in a window: leaving the window (its screen
// popped or covered) invalidates it, coming back schedules it again, and so does destruction.
// The timer holds the banner weakly. Main thread only.
class HYCycleScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kTurnSeconds = 5.0;
  // Each picture's place on its page, and the page control's height and distance from the bottom.
  static constexpr platform::ui::Rect kPictureFrame{4, 5, 312, 112};
  static constexpr double kPageControlBottom = 22;
  static constexpr double kPageControlHeight = 12;
  static constexpr double kPageControlCentreX = 160;

  // At least one picture (the activity manager makes no banner otherwise).
  static std::shared_ptr<HYCycleScrollView> make(const platform::ui::Rect& frame, std::vector<std::string> pictures);

  struct Key {
   private:
    friend class HYCycleScrollView;
    Key() = default;
  };
  HYCycleScrollView(Key, const platform::ui::Rect& frame, std::vector<std::string> pictures);
  ~HYCycleScrollView() override;
  std::string className() const override { return "HYCycleScrollView"; }

  void setDelegate(std::weak_ptr<HYCycleScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shown under each picture while it loads; used by the next rebuild of the pages.
  void setPlaceHolderImage(platform::ui::ImageRef image) { placeHolderImage_ = std::move(image); }

  [[nodiscard]] int totalPage() const { return totalPage_; }
  // 1-based.
  [[nodiscard]] int currentPage() const { return currentPage_; }
  [[nodiscard]] const std::array<std::string, 3>& currentImagesArray() const { return currentImagesArray_; }
  [[nodiscard]] std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
  [[nodiscard]] std::shared_ptr<PageControl> pageControl() const { return pageControl_; }
  [[nodiscard]] std::shared_ptr<platform::Timer> animationTimer() const { return animationTimer_; }

  // The page before 1 is the last, the page after the last is 1.
  [[nodiscard]] int validPageValue(int page) const;
  // What the timer does every 5 s (tests call it too).
  void animalMoveImage();
  // A tap on the picture shown.
  void handleTap();

  // ---- ScrollViewDelegate ----
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

 protected:
  void didMoveToWindow() override;

 private:
  void build();
  void startTimer();
  void stopTimer();
  void refreshScrollView();
  void addPicture(const std::string& url, double pageX);
  [[nodiscard]] double pageWidth() const;

  int totalPage_ = 0;
  int currentPage_ = 1;
  platform::ui::Rect scrollFrame_;
  std::vector<std::string> imagesArray_;
  std::array<std::string, 3> currentImagesArray_;
  std::weak_ptr<HYCycleScrollViewDelegate> delegate_;
  platform::ui::ImageRef placeHolderImage_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<PageControl> pageControl_;
  std::shared_ptr<platform::Timer> animationTimer_;
  bool wasInWindow_ = false;
};
