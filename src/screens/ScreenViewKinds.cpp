/*
 * Teaches the layout loader to create the base screens' views by name and to set their extra
 * properties from JSON. Each entry goes into the shared ViewKinds table: a kind supplies a
 * factory, a property supplies a setter. A setter returns an empty string on success and a message
 * when the value has the wrong form, and then leaves the view unchanged.
 */
#include "screens/ScreenViewKinds.h"

#include <nlohmann/json.hpp>

#include "platform/ui/LayoutValues.h"
#include "platform/ui/ViewKinds.h"
#include "screens/AsyncImageView.h"
#include "screens/KuvSegmentButton.h"
#include "screens/NoPasteTextField.h"
#include "screens/PageControl.h"
#include "screens/QVAttributedLabel.h"
#include "screens/QVLoadingView.h"
#include "screens/SmartRefreshTableView.h"
#include "screens/WaitingAnimationView.h"

namespace ui = platform::ui;
using nlohmann::json;

namespace {

constexpr char kNotAFrame[] = "[x, y, width, height] is expected";

// Views of a fixed size keep the layout's origin and their own size.
template <class T>
void registerFixedSizeFrame(ui::ViewKinds& kinds) {
  // The width and height must be present but are then dropped: [10, 20, 300, 300] puts the view at
  // 10, 20 with the size T::kSize.
  kinds.registerProperty<T>("frame", [](T& view, const json& v) -> std::string {
    const auto r = ui::layoutRect(v);
    if (!r) return kNotAFrame;
    view.setFrame({r->origin, T::kSize});
    return "";
  });
}

}  // namespace

void registerScreenViewKinds() {
  // One flag covers the whole list, so later calls return before touching the table.
  static bool registered = false;
  if (registered) return;
  registered = true;
  auto& kinds = ui::ViewKinds::shared();

  // withFrame serves as the factory here and below where a view has one; the empty frame is a
  // placeholder until the layout sets the real one.
  kinds.registerKind("WaitingAnimationView", [] { return WaitingAnimationView::withFrame({}); });
  registerFixedSizeFrame<WaitingAnimationView>(kinds);
  kinds.registerKind("QVLoadingView", [] { return QVLoadingView::withFrame({}); });
  registerFixedSizeFrame<QVLoadingView>(kinds);

  kinds.registerKind("PageControl", [] { return PageControl::withFrame({}); });
  kinds.registerProperty<PageControl>("numberOfPages", [](PageControl& control, const json& v) -> std::string {
    // Integers alone pass: 3 is accepted, while 3.0 and "3" get the message.
    if (!v.is_number_integer()) return "a whole number is expected";
    control.setNumberOfPages(v.get<int64_t>());
    return "";
  });

  kinds.registerKind<AsyncImageView>("AsyncImageView");
  kinds.registerKind<QVAttributedLabel>("QVAttributedLabel");
  kinds.registerKind<NoPasteTextField>("NoPasteTextField");

  kinds.registerKind("SmartRefreshTableView", [] { return SmartRefreshTableView::withFrame({}); });

  kinds.registerKind("KuvSegmentButton", [] { return KuvSegmentButton::withFrame({}); });
  kinds.registerProperty<KuvSegmentButton>("numberOfButtons", [](KuvSegmentButton& bar, const json& v) -> std::string {
    if (!v.is_number_integer()) return "a whole number is expected";
    bar.setButtonsNumber(v.get<int>());
    return "";
  });
  kinds.registerProperty<KuvSegmentButton>("segmentButtonType",
                                           [](KuvSegmentButton& bar, const json& v) -> std::string {
                                             if (!v.is_number_integer()) return "a whole number is expected";
                                             bar.setSegmentButtonType(v.get<int>());
                                             return "";
                                           });
}
