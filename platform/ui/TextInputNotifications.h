#pragma once

namespace platform::ui {

// Posted by text fields and text views on the default centre with the field (or text view) as
// sender, so an observer may listen to one field or, with a null filter, to every field.
inline constexpr char kTextFieldTextDidBeginEditingNotification[] = "UITextFieldTextDidBeginEditingNotification";
// Once per accepted edit (typing, deleting, clearing); never for text set in code or for an
// edit the delegate refused.
inline constexpr char kTextFieldTextDidChangeNotification[] = "UITextFieldTextDidChangeNotification";
inline constexpr char kTextFieldTextDidEndEditingNotification[] = "UITextFieldTextDidEndEditingNotification";
inline constexpr char kTextViewTextDidBeginEditingNotification[] = "UITextViewTextDidBeginEditingNotification";
inline constexpr char kTextViewTextDidChangeNotification[] = "UITextViewTextDidChangeNotification";
inline constexpr char kTextViewTextDidEndEditingNotification[] = "UITextViewTextDidEndEditingNotification";

}  // namespace platform::ui
