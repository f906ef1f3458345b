#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

// A count badge of the flower panel: a white bold number on a clear ground, or a small white
// spinner while the count is awaited (type 0). Takes no touches. Main thread only.
class LiveFlowerNumberView : public platform::ui::View {
 public:
  static std::shared_ptr<LiveFlowerNumberView> make(const platform::ui::Rect& frame);
  explicit LiveFlowerNumberView(const platform::ui::Rect& frame);
  std::string className() const override { return "LiveFlowerNumberView"; }

  [[nodiscard]] int64_t flowerNumber() const { return flowerNumber_; }
  void setFlowerNumber(int64_t number);
  // 0: waiting (spinner, no number); any other: the number.
  void setType(int32_t type);
  [[nodiscard]] bool isWaiting() const { return waiting_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Label>& numberLabel() const { return numberLabel_; }

 private:
  void build();

  int64_t flowerNumber_ = 0;
  bool waiting_ = false;
  std::shared_ptr<platform::ui::Label> numberLabel_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
};
