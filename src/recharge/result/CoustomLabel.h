#pragma once

#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

// One line of the success alert: "您本次为KuvKuv号[<id>]成功充入<coins>KuvKuv币", the fixed parts
// grey, the user id and the coins pink, all in Helvetica 14 pt, drawn inside the view's bounds
// (what does not fit is cut at the bounds). White background. Main thread only.
class CoustomLabel : public platform::ui::View {
 public:
  static constexpr double kFontSize = 14;
  static constexpr platform::ui::Color kFixedColor{0.4, 0.4, 0.4, 1};
  static constexpr platform::ui::Color kValueColor{243.0 / 255, 0.145038, 131.0 / 255, 1};

  CoustomLabel(std::string userID, std::string kuvConis, const platform::ui::Rect& frame);
  std::string className() const override { return "CoustomLabel"; }

  // The runs the line is drawn with.
  [[nodiscard]] platform::ui::AttributedString attributedText() const;
  // How the runs are laid into the bounds.
  [[nodiscard]] static platform::ui::TextStyle textStyle();
  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;

 private:
  std::string userID_;
  std::string kuvConis_;
};
