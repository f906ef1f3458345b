#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class HorizontalPager;
}

// The registration success screen's banner carousel: pages side by side that turn every
// `pageSeconds` (wrapping round), one scroll direction only, a tap reporting the page shown.
// Stands in for the activities' carousel until that subsystem lands. Main thread only.
class BannerCarousel : public platform::ui::View {
 public:
  static std::shared_ptr<BannerCarousel> make(const platform::ui::Rect& frame, double pageSeconds);
  BannerCarousel(const platform::ui::Rect& frame, double pageSeconds);
  ~BannerCarousel() override;

  // The pages (each laid at its place), and what a tap on page i does.
  void setPages(std::vector<std::shared_ptr<platform::ui::View>> pages);
  void setTapAction(std::function<void(int page)> action) { tapAction_ = std::move(action); }
  [[nodiscard]] int currentPage() const;
  [[nodiscard]] int pageCount() const { return static_cast<int>(pages_.size()); }
  [[nodiscard]] std::shared_ptr<platform::ui::HorizontalPager> pager() const { return pager_; }

 private:
  void start();

  double pageSeconds_;
  std::shared_ptr<platform::ui::HorizontalPager> pager_;
  std::vector<std::shared_ptr<platform::ui::View>> pages_;
  std::function<void(int)> tapAction_;
  std::shared_ptr<platform::Timer> timer_;
};
