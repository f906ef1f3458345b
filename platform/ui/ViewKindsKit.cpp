// The layout-file kinds and properties of the kit's own controls.
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewKinds.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

using nlohmann::json;

namespace {

// A picture named in a layout file: a refused name is an error; a picture missing from the
// bundle is not (the view shows none), so layouts can be written before their pictures exist.
std::string readImage(const json& v, ImageRef& out) {
  // `out` is written only on success, so callers must look at the returned message before they use
  // the image.
  if (!v.is_string()) return "a picture name is expected";
  const std::string name = v.get<std::string>();
  // Checked before the lookup, so a refused name never reaches Image::named(). The name is
  // repeated in the message to help find the faulty entry in the layout.
  if (!Image::isAcceptableName(name)) return "refused picture name \"" + name + "\"";
  out = Image::named(name);
  return "";
}

// Looks a JSON string up in a short list of names and stores the matching value in `out`. On
// failure `out` keeps what the caller put there, and the message is built from the same list, so a
// name added to a call shows up in its error text too.
template <class E>
std::string readEnum(const json& v, std::initializer_list<std::pair<const char*, E>> names, E& out) {
  // A value that is not a string skips the search and gets the same message as an unknown name.
  if (v.is_string()) {
    for (const auto& [n, e] : names) {
      if (v.get<std::string>() == n) {
        out = e;
        return "";
      }
    }
  }
  std::string expected;
  // The separator is empty only for the first name. The three indicator styles, for example, give:
  // one of "whiteLarge", "white", "gray" is expected.
  for (const auto& [n, e] : names) expected += std::string(expected.empty() ? "" : ", ") + "\"" + n + "\"";
  return "one of " + expected + " is expected";
}

void registerLabel(ViewKinds& kinds) {
  kinds.registerKind<Label>("UILabel");
  kinds.registerProperty<Label>("text", [](Label& l, const json& v) -> std::string {
    if (!v.is_string()) return kNotAText;
    l.setText(v.get<std::string>());
    return "";
  });
  kinds.registerProperty<Label>("font", [](Label& l, const json& v) -> std::string {
    auto f = layoutFont(v);
    if (!f) return kNotAFont;
    l.setFont(*f);
    return "";
  });
  kinds.registerProperty<Label>("textColor", [](Label& l, const json& v) -> std::string {
    auto c = layoutColor(v);
    if (!c) return kNotAColor;
    l.setTextColor(*c);
    return "";
  });
  kinds.registerProperty<Label>("textAlignment", [](Label& l, const json& v) -> std::string {
    // The initial value is only a placeholder for readEnum to overwrite; it never reaches the
    // label, because the setter runs only when `problem` is empty.
    TextAlignment a{};
    auto problem = readEnum<TextAlignment>(v,
                                           {{"left", TextAlignment::Left},
                                            {"center", TextAlignment::Center},
                                            {"right", TextAlignment::Right},
                                            {"justified", TextAlignment::Justified},
                                            {"natural", TextAlignment::Natural}},
                                           a);
    if (problem.empty()) l.setTextAlignment(a);
    return problem;
  });
  kinds.registerProperty<Label>("numberOfLines", [](Label& l, const json& v) -> std::string {
    // The order of the tests matters: get<int>() throws on a string, so the type is settled first.
    // 0 and 2 pass, while -1 and 2.0 are refused.
    if (!v.is_number_integer() || v.get<int>() < 0) return "a line count (0 for any) is expected";
    l.setNumberOfLines(v.get<int>());
    return "";
  });
  kinds.registerProperty<Label>("lineBreakMode", [](Label& l, const json& v) -> std::string {
    LineBreakMode m{};
    auto problem = readEnum<LineBreakMode>(v,
                                           {{"wordWrap", LineBreakMode::WordWrap},
                                            {"charWrap", LineBreakMode::CharWrap},
                                            {"clip", LineBreakMode::Clip},
                                            {"truncateHead", LineBreakMode::TruncateHead},
                                            {"truncateTail", LineBreakMode::TruncateTail},
                                            {"truncateMiddle", LineBreakMode::TruncateMiddle}},
                                           m);
    if (problem.empty()) l.setLineBreakMode(m);
    return problem;
  });
}

void registerButton(ViewKinds& kinds) {
  kinds.registerKind<Button>("UIButton");
  kinds.registerProperty<Button>("title", [](Button& b, const json& v) {
    // The lambda is given one state and the value meant for it, and checks that value just before
    // setting it. A refusal therefore does not undo titles already set for other states.
    return forEachState(v, [&](unsigned state, const json& t) -> std::string {
      if (!t.is_string()) return kNotAText;
      b.setTitle(t.get<std::string>(), state);
      return "";
    });
  });
  kinds.registerProperty<Button>("titleColor", [](Button& b, const json& v) {
    return forEachState(v, [&](unsigned state, const json& c) -> std::string {
      auto color = layoutColor(c);
      if (!color) return kNotAColor;
      b.setTitleColor(*color, state);
      return "";
    });
  });
  kinds.registerProperty<Button>("image", [](Button& b, const json& v) {
    return forEachState(v, [&](unsigned state, const json& name) {
      ImageRef image;
      auto problem = readImage(name, image);
      // A picture missing from the bundle leaves `problem` empty, so the setter still runs with
      // whatever Image::named() answered; only a wrong type or a refused name skips it.
      if (problem.empty()) b.setImage(image, state);
      return problem;
    });
  });
  kinds.registerProperty<Button>("backgroundImage", [](Button& b, const json& v) {
    return forEachState(v, [&](unsigned state, const json& name) {
      ImageRef image;
      auto problem = readImage(name, image);
      if (problem.empty()) b.setBackgroundImage(image, state);
      return problem;
    });
  });
  // One font serves the whole button: the value is read directly as a font, not split by state as
  // the title, colour and images are.
  kinds.registerProperty<Button>("font", [](Button& b, const json& v) -> std::string {
    auto f = layoutFont(v);
    if (!f) return kNotAFont;
    b.setTitleFont(*f);
    return "";
  });
}

void registerImageView(ViewKinds& kinds) {
  kinds.registerKind<ImageView>("UIImageView");
  kinds.registerProperty<ImageView>("image", [](ImageView& iv, const json& v) {
    ImageRef image;
    auto problem = readImage(v, image);
    if (problem.empty()) iv.setImage(image);
    return problem;
  });
  // Independent of "image": each key reads its own picture and calls its own setter, so a layout
  // may give either one alone, and a refusal of one leaves the other in place.
  kinds.registerProperty<ImageView>("highlightedImage", [](ImageView& iv, const json& v) {
    ImageRef image;
    auto problem = readImage(v, image);
    if (problem.empty()) iv.setHighlightedImage(image);
    return problem;
  });
}

void registerSwitchAndIndicator(ViewKinds& kinds) {
  kinds.registerKind<Switch>("UISwitch");
  kinds.registerProperty<Switch>("on", [](Switch& s, const json& v) -> std::string {
    if (!v.is_boolean()) return "true or false is expected";
    s.setOn(v.get<bool>());
    return "";
  });
  using SwitchColor = void (Switch::*)(Color);
  // The six colour properties differ only in key and setter, so one loop registers them from a
  // table of member function pointers. The first entry spells out the pair type because the list's
  // element type is deduced from it; the bare braces after it are converted to that type.
  for (const auto& entry : {std::pair<const char*, SwitchColor>{"onTintColor", &Switch::setOnTintColor},
                            {"tintColor", &Switch::setTintColor},
                            {"thumbTintColor", &Switch::setThumbTintColor},
                            {"activeColor", &Switch::setActiveColor},
                            {"inactiveColor", &Switch::setInactiveColor},
                            {"thumbShadowColor", &Switch::setThumbShadowColor}}) {
    // The applier is stored in `kinds` and outlives this loop and its temporary list, so it
    // captures a copy of the member pointer and not a reference to `entry`.
    const SwitchColor setter = entry.second;
    kinds.registerProperty<Switch>(entry.first, [setter](Switch& s, const json& v) -> std::string {
      auto c = layoutColor(v);
      if (!c) return kNotAColor;
      (s.*setter)(*c);
      return "";
    });
  }
  kinds.registerKind<ActivityIndicatorView>("UIActivityIndicatorView");
  // Style names are matched exactly, and the indicator keeps its present style when the name is
  // unknown.
  kinds.registerProperty<ActivityIndicatorView>("style", [](ActivityIndicatorView& a, const json& v) {
    using S = ActivityIndicatorView::Style;
    S style{};
    auto problem = readEnum<S>(v, {{"whiteLarge", S::WhiteLarge}, {"white", S::White}, {"gray", S::Gray}}, style);
    if (problem.empty()) a.setStyle(style);
    return problem;
  });
  kinds.registerProperty<ActivityIndicatorView>("hidesWhenStopped",
                                                [](ActivityIndicatorView& a, const json& v) -> std::string {
                                                  if (!v.is_boolean()) return "true or false is expected";
                                                  a.setHidesWhenStopped(v.get<bool>());
                                                  return "";
                                                });
}

// A page in a layout file (a terms page): the view's engine comes from the installed factory.
void registerWebView(ViewKinds& kinds) {
  kinds.registerKind<WebView>("UIWebView");
  // "none", "all", or a list of "phoneNumber", "link", "address", "calendarEvent".
  kinds.registerProperty<WebView>("dataDetectorTypes", [](WebView& w, const json& v) -> std::string {
    static constexpr std::pair<const char*, unsigned> kTypes[] = {{"phoneNumber", DataDetectorTypePhoneNumber},
                                                                  {"link", DataDetectorTypeLink},
                                                                  {"address", DataDetectorTypeAddress},
                                                                  {"calendarEvent", DataDetectorTypeCalendarEvent}};
    const char* expected =
        "\"none\", \"all\" or a list of \"phoneNumber\", \"link\", \"address\", \"calendarEvent\" "
        "is expected";
    // Starts with no bits set, and each listed name adds its own. ["phoneNumber", "address"] gives
    // 1 | 4 = 5; an empty list stays 0, the same as "none", and a repeated name changes nothing.
    unsigned types = DataDetectorTypeNone;
    // Comparing a JSON value with text is simply false for other types, so numbers, objects and
    // null fall through to the array test without throwing.
    if (v == "all") {
      types = DataDetectorTypeAll;
    } else if (v != "none") {
      // A single name must still be in a list: "link" on its own is refused, ["link"] is accepted.
      if (!v.is_array()) return expected;
      for (const auto& item : v) {
        const auto* found =
            std::find_if(std::begin(kTypes), std::end(kTypes), [&item](const auto& t) { return item == t.first; });
        // Returning here, before the setter, means one unknown entry rejects the whole list and
        // leaves the view's types unchanged. "all" and "none" are not in kTypes, so inside a list
        // they are refused as well.
        if (found == std::end(kTypes)) return expected;
        types |= found->second;
      }
    }
    w.setDataDetectorTypes(types);
    return "";
  });
}

}  // namespace

// Called once by the ViewKinds constructor, after the View and Control properties are in. A key
// registered here that repeats one of those would win for its own class, since lookup goes from
// the newest entry back.
void registerKitViewKinds(ViewKinds& kinds) {
  registerLabel(kinds);
  registerButton(kinds);
  registerImageView(kinds);
  registerSwitchAndIndicator(kinds);
  registerWebView(kinds);
}

}  // namespace platform::ui
