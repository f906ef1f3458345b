#pragma once

namespace platform::ui {

class View;

// Ends editing in `view` (a screen's view, a window): the first responder resigns when it is
// `view` or one of its subviews. Its delegate may refuse (should-end answering false) unless
// `force`. Answers whether no first responder is left inside `view`.
bool endEditing(View& view, bool force);

// True while endEditing forces a resignation: text inputs then skip their should-end check.
// Internal to the kit.
bool isForcingEndEditing();

}  // namespace platform::ui
