#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

// The small count mark of a notice category row: hidden for no count or a count of 0, shown
// for any other count and for the letter "N". Counts of 100 or more show "..." (the mark is
// small); counts of 1000000 or more read as "999999+". Layout kind "MessageTipView".
// Main thread only.
class MessageTipView : public platform::ui::View {
 public:
  static constexpr int kLabelTag = 1001;
  static constexpr char kKind[] = "MessageTipView";

  MessageTipView();
  explicit MessageTipView(const platform::ui::Rect& frame);
  std::string className() const override { return "MessageTipView"; }

  // The count text of a category (its integer value counts), or none to hide the mark.
  void setTipNum(const std::optional<std::string>& count);
  // The number text the last count gave ("" for none).
  const std::string& tipNumStr() const { return tipNumStr_; }
  // What the mark shows ("" before the first count).
  std::string shownText();

  // Registers the layout kind (idempotent).
  static void registerKind();

 private:
  std::shared_ptr<platform::ui::Label> label();
  std::string tipNumStr_;
};
