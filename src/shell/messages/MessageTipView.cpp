#include "shell/messages/MessageTipView.h"

#include "foundation/StringAdditions.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewKinds.h"
#include "shell/messages/NoticeRules.h"

namespace ui = platform::ui;

namespace {
// From this count on the mark shows "..." instead of the number.
constexpr int32_t kShownBelow = 100;
constexpr double kFontSize = 12;
}  // namespace

MessageTipView::MessageTipView() : MessageTipView(ui::Rect{}) {}

MessageTipView::MessageTipView(const ui::Rect& frame) : View(frame) { setHidden(true); }

void MessageTipView::registerKind() {
  auto& kinds = ui::ViewKinds::shared();
  if (!kinds.hasKind(kKind)) kinds.registerKind<MessageTipView>(kKind);
}

std::shared_ptr<ui::Label> MessageTipView::label() {
  if (auto existing = std::dynamic_pointer_cast<ui::Label>(viewWithTag(kLabelTag))) return existing;
  auto made = std::make_shared<ui::Label>(bounds());
  made->setTag(kLabelTag);
  made->setFont(ui::Font::boldSystemFont(kFontSize));
  made->setTextColor(ui::Color::white());
  made->setBackgroundColor(ui::Color::clear());
  made->setTextAlignment(ui::TextAlignment::Center);
  made->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addSubview(made);
  return made;
}

void MessageTipView::setTipNum(const std::optional<std::string>& count) {
  tipNumStr_ = stringWithNum(count ? std::optional<long long>(NoticeRules::countOf(*count)) : std::nullopt);
  setHidden(false);
  if (tipNumStr_.empty()) {
    setHidden(true);
    return;
  }
  const int32_t value = NoticeRules::countOf(tipNumStr_);
  if (*count == "N") {
    label()->setText("N");
    return;
  }
  if (value == 0) setHidden(true);
  label()->setText(value >= kShownBelow ? "..." : *count);
}

std::string MessageTipView::shownText() {
  const auto existing = std::dynamic_pointer_cast<ui::Label>(viewWithTag(kLabelTag));
  return existing ? existing->text() : "";
}
