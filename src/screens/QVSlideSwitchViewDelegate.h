#pragma once

#include <cstddef>
#include <memory>

namespace platform::ui {
class PanGestureRecognizer;
class ViewController;
}  // namespace platform::ui

class QVSlideSwitchView;

// What a slide switch asks of its owner and tells it. Held weakly by the view; main thread only.
// The optional calls do nothing by default.
class QVSlideSwitchViewDelegate {
 public:
  virtual ~QVSlideSwitchViewDelegate() = default;

  // The number of pages, asked once when the view builds its tabs.
  virtual std::size_t numberOfTab(QVSlideSwitchView& view) = 0;
  // The screen of a page, asked when the page is first needed; null for an empty page.
  virtual std::shared_ptr<platform::ui::ViewController> viewOfTab(QVSlideSwitchView& view, std::size_t index) = 0;

  // A pan on the page area while the first page shows.
  virtual void panLeftEdge(QVSlideSwitchView& /*view*/, platform::ui::PanGestureRecognizer& /*pan*/) {}
  // True when panLeftEdge does something: the view then leaves an unsettled page area alone
  // after scrolling comes to rest.
  [[nodiscard]] virtual bool respondsToPanLeftEdge() const { return false; }
  // A pan beyond the end of the last page.
  virtual void panRightEdge(QVSlideSwitchView& /*view*/, platform::ui::PanGestureRecognizer& /*pan*/) {}
  // A tab selected by scrolling or in code (not by a tap).
  virtual void didselectTab(QVSlideSwitchView& /*view*/, std::size_t /*index*/) {}
  // After every tap on a tab, once the selection bar has arrived.
  virtual void didselectSameTab(QVSlideSwitchView& /*view*/, std::size_t /*index*/) {}
};
