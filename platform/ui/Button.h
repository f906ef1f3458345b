#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/Control.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background picture per state. A value looked up for
// the current state falls back to the normal state's when that exact state (or combination of
// states) has none. The background picture fills the bounds (nine slices when it has cap
// insets); the image and the title sit side by side in the middle.
class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
  static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }
  std::string className() const override { return "UIButton"; }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> title(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state);
  Color titleColor(unsigned state) const;
  void setImage(ImageRef image, unsigned state);
  ImageRef image(unsigned state) const;
  void setBackgroundImage(ImageRef image, unsigned state);
  ImageRef backgroundImage(unsigned state) const;
  void setTitleFont(std::optional<Font> font, unsigned state);
  Font titleFont(unsigned state) const;
  // The font of every state (clears the per-state fonts).
  void setTitleFont(Font font);

  // For the current state.
  std::optional<std::string> currentTitle() const { return title(state()); }
  Color currentTitleColor() const { return titleColor(state()); }
  ImageRef currentImage() const { return image(state()); }
  ImageRef currentBackgroundImage() const { return backgroundImage(state()); }
  Font currentTitleFont() const { return titleFont(state()); }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets);

  // Where the title and the image go in the bounds for the current state.
  Rect titleRect() const;
  Rect imageRect() const;

  Size sizeThatFits(Size size) const override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 private:
  template <class T>
  static const T* lookup(const std::map<unsigned, T>& values, unsigned state);
  void layoutContent(Rect& imageRect, Rect& titleRect) const;
  Size titleSize(const std::string& title, const Font& font) const;

  ButtonType type_;
  std::map<unsigned, std::optional<std::string>> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, ImageRef> images_;
  std::map<unsigned, ImageRef> backgrounds_;
  std::map<unsigned, Font> fonts_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  // The last title measured, so that drawing does not lay the text out twice.
  struct MeasuredTitle {
    std::string title;
    Font font;
    const TextMeasurer* measurer = nullptr;
    Size size;
  };
  mutable std::optional<MeasuredTitle> measured_;
};

}  // namespace platform::ui
