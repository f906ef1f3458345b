#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

// A row of 7 pt dots, 14 pt apart, centred in the bounds: the current page's dot in one
// colour, the others in another. Swipes move the page by one; taps change nothing. Main thread
// only.
class PageControl : public platform::ui::View {
 public:
  static constexpr double kDotDiameter = 7;
  static constexpr double kDotPitch = 14;

  // With its two swipe recognizers (left: next page, right: previous page).
  static std::shared_ptr<PageControl> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class PageControl;
    Key() = default;
  };
  PageControl(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "PageControl"; }

  int64_t currentPage() const { return currentPage_; }
  // Clamped to 0 … numberOfPages − 1 (raised to 0 first, so with no pages it reads −1).
  void setCurrentPage(int64_t page);
  int64_t numberOfPages() const { return numberOfPages_; }
  // Negative counts become 0; the current page is clamped again.
  void setNumberOfPages(int64_t count);
  // Stored without a redraw.
  platform::ui::Color dotColorCurrentPage() const { return dotColorCurrentPage_; }
  void setDotColorCurrentPage(platform::ui::Color color) { dotColorCurrentPage_ = color; }
  platform::ui::Color dotColorOtherPage() const { return dotColorOtherPage_; }
  void setDotColorOtherPage(platform::ui::Color color) { dotColorOtherPage_ = color; }

  // Told the new page after a swipe changed it (the user's change; setCurrentPage tells nothing),
  // so the pages the dots stand for can follow.
  void setOnUserPageChange(std::function<void(int64_t page)> changed) { onUserPageChange_ = std::move(changed); }

  void swipedLeft();
  void swipedRight();

  // Where each dot is drawn, in the bounds' coordinates (empty without pages).
  std::vector<platform::ui::Rect> dotRects() const;
  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;

 private:
  int64_t clampedPage(int64_t page) const;
  void userTurnedTo(int64_t page);

  int64_t currentPage_ = 0;
  int64_t numberOfPages_ = 0;
  platform::ui::Color dotColorCurrentPage_ = platform::ui::Color::black();
  platform::ui::Color dotColorOtherPage_ = platform::ui::Color::lightGray();
  std::function<void(int64_t)> onUserPageChange_;
};
