#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class PageControl;
namespace platform {
class Timer;
}

// An endless carousel whose pages come from callbacks (page count, the view of a page, a tap),
// turning every `animationDuration` seconds. Like the activity banner it keeps three pages in a
// three-page scroll view resting on the middle one; with exactly two pages the next slot shows a
// copy (a picture of the previous page's view, taken at each layout), since a view has only one
// place in the tree. A drag pauses the turning, its end resumes it after the interval; a tap on
// a page of several reports the page and turns at once.
//
// The turning timer runs only while the carousel is in a window: leaving the window invalidates
// it, coming back schedules it again, and so does destruction. The timer holds the carousel
// weakly. Main thread only.
class QVScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  using PageCount = std::function<int()>;
  using PageView = std::function<std::shared_ptr<platform::ui::View>(int index)>;
  using TapAction = std::function<void(int index)>;

  static constexpr platform::ui::Rect kPageControlFrame{250, 104, 45, 17};

  // With a duration of 0 or less nothing inside is built.
  static std::shared_ptr<QVScrollView> make(const platform::ui::Rect& frame, double animationDuration);

  struct Key {
   private:
    friend class QVScrollView;
    Key() = default;
  };
  QVScrollView(Key, const platform::ui::Rect& frame);
  ~QVScrollView() override;
  std::string className() const override { return "QVScrollView"; }

  // Set before the page count. It must answer the same view for the same index.
  void setFetchContentViewAtIndex(PageView fetch) { fetchContentViewAtIndex_ = std::move(fetch); }
  // Reads the count at once and lays the pages out.
  void setTotalPagesCount(const PageCount& count);
  void setTapActionBlock(TapAction action) { tapActionBlock_ = std::move(action); }

  [[nodiscard]] std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
  [[nodiscard]] std::shared_ptr<PageControl> pageControl() const { return pageControl_; }
  [[nodiscard]] std::shared_ptr<platform::Timer> animationTimer() const { return animationTimer_; }
  [[nodiscard]] int currentPageIndex() const { return currentPageIndex_; }
  [[nodiscard]] int totalPageCount() const { return totalPageCount_; }
  [[nodiscard]] double animationDuration() const { return animationDuration_; }
  // The views of the previous, current and next slot.
  [[nodiscard]] const std::array<std::shared_ptr<platform::ui::View>, 3>& contentViews() const { return contentViews_; }

  // The page after `index` (wrapping), and the one before.
  [[nodiscard]] int getValidNextPageIndexWithPageIndex(int index) const;
  // What the timer does every interval (tests call it too).
  void animationTimerDidFired();
  // A tap on the page shown.
  void contentViewTapAction();

  // ---- ScrollViewDelegate ----
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

 protected:
  void didMoveToWindow() override;

 private:
  void build(double animationDuration);
  void startTimer();
  void stopTimer();
  void configContentViews();
  void addTapRecognizer(const std::shared_ptr<platform::ui::View>& view);
  [[nodiscard]] double width() const;

  double animationDuration_ = 0;
  int currentPageIndex_ = 0;
  int totalPageCount_ = 0;
  PageView fetchContentViewAtIndex_;
  TapAction tapActionBlock_;
  std::array<std::shared_ptr<platform::ui::View>, 3> contentViews_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<PageControl> pageControl_;
  std::shared_ptr<platform::Timer> animationTimer_;
  bool wasInWindow_ = false;
};
