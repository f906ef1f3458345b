// The layout-file kinds and properties of scroll views, tables, pagers and text inputs.
#include <nlohmann/json.hpp>

#include "platform/ui/HorizontalPager.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewKinds.h"

namespace platform::ui {

using nlohmann::json;

namespace {

// A true/false property that calls `setter` on views of class T.
template <class T>
void flag(ViewKinds& kinds, const char* key, void (T::*setter)(bool)) {
  // The applier outlives this call, so it holds the member pointer by value. The type test comes
  // before get<bool>(), which throws on anything but a boolean; 0 and 1 are therefore refused with
  // a message.
  kinds.registerProperty<T>(key, [setter](T& view, const json& v) -> std::string {
    if (!v.is_boolean()) return kNotABool;
    (view.*setter)(v.get<bool>());
    return "";
  });
}

// The setter must take its std::string by value: a pointer to a member that takes a const
// reference is a different type and will not convert.
template <class T>
void text(ViewKinds& kinds, const char* key, void (T::*setter)(std::string)) {
  kinds.registerProperty<T>(key, [setter](T& view, const json& v) -> std::string {
    if (!v.is_string()) return kNotAText;
    (view.*setter)(v.get<std::string>());
    return "";
  });
}

// The key is fixed to "font", so a class registered through this helper uses the same key as
// labels and buttons.
template <class T>
void font(ViewKinds& kinds, void (T::*setter)(Font)) {
  kinds.registerProperty<T>("font", [setter](T& view, const json& v) -> std::string {
    auto f = layoutFont(v);
    if (!f) return kNotAFont;
    (view.*setter)(*f);
    return "";
  });
}

// layoutColor() does the parsing and the setter sees only a colour that was read successfully; the
// key is a parameter because one class may have several colours.
template <class T>
void color(ViewKinds& kinds, const char* key, void (T::*setter)(Color)) {
  kinds.registerProperty<T>(key, [setter](T& view, const json& v) -> std::string {
    auto c = layoutColor(v);
    if (!c) return kNotAColor;
    (view.*setter)(*c);
    return "";
  });
}

void registerScrollView(ViewKinds& kinds) {
  kinds.registerKind<ScrollView>("UIScrollView");
  kinds.registerProperty<ScrollView>("contentSize", [](ScrollView& s, const json& v) -> std::string {
    // Read left to right, each test protects the next: the elements are looked at only once the
    // value is known to be an array of exactly two. [320, 480] becomes width 320 and height 480,
    // while [320] and [320, "480"] are refused.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return "[width, height] is expected";
    s.setContentSize({v[0].get<double>(), v[1].get<double>()});
    return "";
  });
  // T is written out so that the property is tied to this class even if the setter is inherited;
  // deduced from the pointer, T would be the class that declares it. Views derived from ScrollView
  // accept these flags too.
  flag<ScrollView>(kinds, "scrollEnabled", &ScrollView::setScrollEnabled);
  flag<ScrollView>(kinds, "pagingEnabled", &ScrollView::setPagingEnabled);
  flag<ScrollView>(kinds, "bounces", &ScrollView::setBounces);
  flag<ScrollView>(kinds, "alwaysBounceHorizontal", &ScrollView::setAlwaysBounceHorizontal);
  flag<ScrollView>(kinds, "alwaysBounceVertical", &ScrollView::setAlwaysBounceVertical);
  flag<ScrollView>(kinds, "directionalLockEnabled", &ScrollView::setDirectionalLockEnabled);
  flag<ScrollView>(kinds, "showsHorizontalScrollIndicator", &ScrollView::setShowsHorizontalScrollIndicator);
  flag<ScrollView>(kinds, "showsVerticalScrollIndicator", &ScrollView::setShowsVerticalScrollIndicator);

  kinds.registerKind<HorizontalPager>("HorizontalPager");
  kinds.registerProperty<HorizontalPager>("numberOfPages", [](HorizontalPager& p, const json& v) -> std::string {
    // 0 pages is accepted; negative counts and fractions are not, and the type test keeps
    // get<int>() from throwing on text.
    if (!v.is_number_integer() || v.get<int>() < 0) return "a page count is expected";
    p.setNumberOfPages(v.get<int>());
    return "";
  });
  kinds.registerKind<LazyScrollView>("LazyScrollView");
  flag<LazyScrollView>(kinds, "circular", &LazyScrollView::setEnableCircularScroll);
  kinds.registerProperty<LazyScrollView>("direction", [](LazyScrollView& l, const json& v) -> std::string {
    // No string check is needed: a value of another type is unequal to both names and ends in the
    // message.
    if (v == "horizontal")
      l.setDirection(LazyScrollDirection::Horizontal);
    else if (v == "vertical")
      l.setDirection(LazyScrollDirection::Vertical);
    else
      return "\"horizontal\" or \"vertical\" is expected";
    return "";
  });
}

void registerTableView(ViewKinds& kinds) {
  kinds.registerKind<TableView>("UITableView");
  kinds.registerProperty<TableView>("rowHeight", [](TableView& t, const json& v) -> std::string {
    // Fractions such as 44.5 and a height of 0 are accepted, negative heights are refused. The
    // section header and footer heights below follow the same rule.
    if (!v.is_number() || v.get<double>() < 0) return "a height is expected";
    t.setRowHeight(v.get<double>());
    return "";
  });
  kinds.registerProperty<TableView>("separatorStyle", [](TableView& t, const json& v) -> std::string {
    if (v == "none")
      t.setSeparatorStyle(TableViewCellSeparatorStyle::None);
    else if (v == "singleLine")
      t.setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    else
      return "\"none\" or \"singleLine\" is expected";
    return "";
  });
  color<TableView>(kinds, "separatorColor", &TableView::setSeparatorColor);
  // Each branch that matches calls the setter once, and any other value returns before the view is
  // touched.
  kinds.registerProperty<TableView>("style", [](TableView& t, const json& v) -> std::string {
    if (v == "plain")
      t.setStyle(TableViewStyle::Plain);
    else if (v == "grouped")
      t.setStyle(TableViewStyle::Grouped);
    else
      return "\"plain\" or \"grouped\" is expected";
    return "";
  });
  kinds.registerProperty<TableView>("sectionHeaderHeight", [](TableView& t, const json& v) -> std::string {
    if (!v.is_number() || v.get<double>() < 0) return "a height is expected";
    t.setSectionHeaderHeight(v.get<double>());
    return "";
  });
  kinds.registerProperty<TableView>("sectionFooterHeight", [](TableView& t, const json& v) -> std::string {
    if (!v.is_number() || v.get<double>() < 0) return "a height is expected";
    t.setSectionFooterHeight(v.get<double>());
    return "";
  });
  // [left, right]: where the separator lines start and end.
  kinds.registerProperty<TableView>("separatorInset", [](TableView& t, const json& v) -> std::string {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return "[left, right] is expected";
    // The two numbers go into the second and fourth places of the inset, and the other two stay 0:
    // [15, 8] becomes {0, 15, 0, 8}.
    t.setSeparatorInset({0, v[0].get<double>(), 0, v[1].get<double>()});
    return "";
  });
  flag<TableView>(kinds, "allowsSelection", &TableView::setAllowsSelection);
}

void registerTextInputs(ViewKinds& kinds) {
  kinds.registerKind<TextField>("UITextField");
  text<TextField>(kinds, "text", &TextField::setText);
  text<TextField>(kinds, "placeholder", &TextField::setPlaceholder);
  font<TextField>(kinds, &TextField::setFont);
  color<TextField>(kinds, "textColor", &TextField::setTextColor);
  flag<TextField>(kinds, "secureTextEntry", &TextField::setSecureTextEntry);
  kinds.registerProperty<TextField>("keyboardType", [](TextField& f, const json& v) -> std::string {
    // keyboardTypeNamed() is asked only about strings, since get<std::string>() throws otherwise;
    // a wrong type and an unknown name both leave `type` empty and give the same message.
    const auto type = v.is_string() ? keyboardTypeNamed(v.get<std::string>()) : std::nullopt;
    if (!type) return "a keyboard name (\"default\", \"numberPad\", \"decimalPad\", …) is expected";
    f.setKeyboardType(*type);
    return "";
  });
  kinds.registerKind<TextView>("UITextView");
  // "text", "font" and "textColor" are also registered for TextField. The entries live side by
  // side because property() checks the view's class as well as the key.
  text<TextView>(kinds, "text", &TextView::setText);
  font<TextView>(kinds, &TextView::setFont);
  color<TextView>(kinds, "textColor", &TextView::setTextColor);
  flag<TextView>(kinds, "editable", &TextView::setEditable);
}

}  // namespace

// Runs last in the ViewKinds constructor, so for a view that two entries fit, a key registered
// here wins over the same key registered by the kit or for View.
void registerScrollingAndTextViewKinds(ViewKinds& kinds) {
  registerScrollView(kinds);
  registerTableView(kinds);
  registerTextInputs(kinds);
}

}  // namespace platform::ui
