/*
 * Keeps a button's titles, colours, images and fonts in maps keyed by state bits, and turns the
 * entries for the current state into a picture. Getters go through lookup() and add a default
 * where neither the state nor the normal state has an entry. Setters end in setNeedsDisplay(), and
 * draw() reads the values afresh, so no layout is stored. layoutContent() is the one place that
 * positions image and title; draw(), titleRect() and imageRect() share it.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace platform::ui {

namespace {

constexpr double kDefaultTitleSize = 15;
// The system button's tint.
constexpr Color kSystemTint = Color::rgb255(0, 122, 255);

}  // namespace

Button::Button(ButtonType type) : Button(Rect{}, type) {}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) { setOpaque(false); }

// Tries the exact bits, then normal, with no partial match: highlighted and selected together (5)
// skips an entry for selected (4) and goes to 0. The pointer refers into the map, so use it before
// that entry is erased.
template <class T>
const T* Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
  if (auto it = values.find(state); it != values.end()) return &it->second;
  if (auto it = values.find(ControlStateNormal); it != values.end()) return &it->second;
  return nullptr;
}

// No value erases the entry, so the state falls back to normal again. An empty string is stored
// instead and hides the normal title in that state.
void Button::setTitle(std::optional<std::string> title, unsigned state) {
  if (title)
    titles_[state] = std::move(title);
  else
    titles_.erase(state);
  setNeedsDisplay();
}

std::optional<std::string> Button::title(unsigned state) const {
  const auto* t = lookup(titles_, state);
  return t ? *t : std::nullopt;
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  if (color)
    titleColors_[state] = *color;
  else
    titleColors_.erase(state);
  setNeedsDisplay();
}

Color Button::titleColor(unsigned state) const {
  if (const auto* c = lookup(titleColors_, state)) return *c;
  // Reached only when neither the state nor normal has a colour, so a colour set for normal also
  // replaces the disabled gray.
  if (type_ == ButtonType::System) return (state & ControlStateDisabled) ? Color::gray() : kSystemTint;
  return Color::white();
}

void Button::setImage(ImageRef image, unsigned state) {
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
  setNeedsDisplay();
}

ImageRef Button::image(unsigned state) const {
  const auto* i = lookup(images_, state);
  return i ? *i : nullptr;
}

void Button::setBackgroundImage(ImageRef image, unsigned state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
  setNeedsDisplay();
}

ImageRef Button::backgroundImage(unsigned state) const {
  const auto* i = lookup(backgrounds_, state);
  return i ? *i : nullptr;
}

void Button::setTitleFont(std::optional<Font> font, unsigned state) {
  if (font)
    fonts_[state] = std::move(*font);
  else
    fonts_.erase(state);
  setNeedsDisplay();
}

Font Button::titleFont(unsigned state) const {
  const auto* f = lookup(fonts_, state);
  return f ? *f : Font::systemFont(kDefaultTitleSize);
}

void Button::setTitleFont(Font font) {
  fonts_.clear();
  fonts_[ControlStateNormal] = std::move(font);
  setNeedsDisplay();
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsDisplay();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsDisplay();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsDisplay();
}

// Centres image and title as one row. With a content width of 100, an image 20 wide and a title of
// 100, the title shrinks to 80 and the row starts at the left edge.
void Button::layoutContent(Rect& imageOut, Rect& titleOut) const {
  const Rect content = insetRect(bounds(), contentInsets_);
  const ImageRef img = currentImage();
  const auto title = currentTitle();
  const Size imageSize = img ? img->size() : Size{};
  Size titleSize = title && !title->empty() ? this->titleSize(*title, currentTitleFont()) : Size{};
  // The title gives way to the image when both do not fit.
  titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
  const double total = imageSize.width + titleSize.width;
  const double x0 = content.midX() - total / 2;
  imageOut = Rect{x0, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height};
  titleOut = Rect{x0 + imageSize.width, content.midY() - titleSize.height / 2, titleSize.width, titleSize.height};
  // Applied after both are placed, so the insets of one do not shift the other.
  imageOut = insetRect(imageOut, imageInsets_);
  titleOut = insetRect(titleOut, titleInsets_);
}

Size Button::titleSize(const std::string& title, const Font& font) const {
  const TextMeasurer* m = &TextMeasurer::current();
  // The measurer's address is part of the key, so replacing the current measurer forces a new
  // measurement.
  if (!measured_ || measured_->title != title || measured_->font != font || measured_->measurer != m) {
    measured_ = MeasuredTitle{title, font, m, measureLine(title, font)};
  }
  return measured_->size;
}

Rect Button::titleRect() const {
  Rect i, t;
  layoutContent(i, t);
  return t;
}

Rect Button::imageRect() const {
  Rect i, t;
  layoutContent(i, t);
  return i;
}

// Ignores the offered size and leaves out the title and image insets. An image 20 wide, a title of
// 60 and content insets of 10 on both sides give 100; a background 120 wide raises that to 120.
Size Button::sizeThatFits(Size) const {
  const ImageRef img = currentImage();
  const auto title = currentTitle();
  const Size i = img ? img->size() : Size{};
  const Size t = title && !title->empty() ? titleSize(*title, currentTitleFont()) : Size{};
  Size s{i.width + t.width + contentInsets_.left + contentInsets_.right,
         std::max(i.height, t.height) + contentInsets_.top + contentInsets_.bottom};
  if (const ImageRef bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  return s;
}

void Button::draw(GraphicsContext& g, const Rect&) {
  if (const ImageRef bg = currentBackgroundImage()) g.drawImage(*bg, bounds());
  Rect imageRect, titleRect;
  layoutContent(imageRect, titleRect);
  if (const ImageRef img = currentImage()) g.drawImage(*img, imageRect);
  const auto title = currentTitle();
  if (title && !title->empty()) {
    TextStyle style;
    style.font = currentTitleFont();
    style.color = currentTitleColor();
    style.alignment = TextAlignment::Center;
    // titleRect may be narrower than the text after layoutContent() has cut it to the room left by
    // the image.
    style.lineBreakMode = LineBreakMode::TruncateMiddle;
    style.numberOfLines = 1;
    g.drawText(*title, titleRect, style);
  }
}

}  // namespace platform::ui
