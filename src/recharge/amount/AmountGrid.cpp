/*
 * Lays out amount buttons in rows inside a container, marks one of them with a highlight picture
 * and closes the container with a foot view. layOut() empties the container first, so the
 * highlight and foot have to be placed after it. It reports the top of the last row through
 * lastRowTop, from which a caller can work out where the foot goes.
 */
#include "recharge/amount/AmountGrid.h"

#include <cstdlib>

#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace amountgrid {

namespace {
constexpr char kHighlightPicture[] = "recharge_amount_highlight";
constexpr char kButtonPicture[] = "recharge_amount_normal";
constexpr ui::Color kTitleColor = ui::Color::rgb255(83, 83, 83);
constexpr ui::Color kSelectedTitleColor = ui::Color::rgb255(62, 183, 92);
}  // namespace

std::vector<std::shared_ptr<ui::Button>> layOut(ui::View& container, const std::vector<std::string>& amounts,
                                                double& lastRowTop) {
  const auto previous = container.subviews();  // a copy: each removal changes the list
  for (const auto& v : previous) v->removeFromSuperview();
  // The free width is split evenly between the buttons and both edges. Three buttons of 90 in a
  // width of 310 would leave (310 - 270) / 4 = 10 for each gap.
  const double gap = (container.bounds().width() - kPerRow * kButtonWidth) / (kPerRow + 1);
  std::vector<std::shared_ptr<ui::Button>> buttons;
  // Stays 0 when there are no amounts.
  lastRowTop = 0;
  for (size_t i = 0; i < amounts.size(); ++i) {
    auto button = std::make_shared<ui::Button>();
    // The tag carries the amount as a number, "50" giving 50; text that does not start with a
    // number gives 0.
    button->setTag(std::atoi(amounts[i].c_str()));
    // With three per row, index 4 falls in row 1, column 1, both counted from 0.
    const size_t row = i / kPerRow;
    lastRowTop = kTopMargin + kRowPitch * static_cast<double>(row);
    button->setFrame(
        {gap + (gap + kButtonWidth) * static_cast<double>(i % kPerRow), lastRowTop, kButtonWidth, kButtonHeight});
    button->setTitle(amounts[i] + "元", ui::ControlStateNormal);
    button->setTitleColor(kTitleColor, ui::ControlStateNormal);
    button->setTitleColor(kSelectedTitleColor, ui::ControlStateSelected);
    button->setBackgroundImage(ui::Image::named(kButtonPicture), ui::ControlStateNormal);
    container.addSubview(button);
    buttons.push_back(button);
  }
  return buttons;
}

std::vector<std::shared_ptr<ui::Button>> buttonsOf(const ui::View& container) {
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (const auto& v : container.subviews()) {
    // The cast leaves out the highlight, which is an image view.
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) buttons.push_back(b);
  }
  return buttons;
}

void placeHighlightOver(ui::View& container, const ui::Button& button) {
  auto mark = container.viewWithTag(kHighlightTag);
  if (!mark) {
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named(kHighlightPicture));
    picture->setTag(kHighlightTag);
    // The picture lies over the button, so it must let taps through to it.
    picture->setUserInteractionEnabled(false);
    mark = picture;
  }
  mark->setHidden(false);
  mark->setFrame(button.frame());
  container.addSubview(mark);  // brought to the front
}

std::shared_ptr<ui::View> highlightOf(ui::View& container) { return container.viewWithTag(kHighlightTag); }

void placeFoot(ui::View& container, const std::shared_ptr<ui::View>& foot, double y) {
  const ui::Size size = foot->frame().size;
  foot->setFrame({0, y, size.width, size.height});
  container.addSubview(foot);
  foot->setCenter({container.bounds().width() / 2, foot->center().y});
  ui::Rect hold = container.frame();
  // The container ends where the foot ends: a foot 60 high placed at 200 makes it 260 high.
  hold.size.height = foot->frame().maxY();
  container.setFrame(hold);
}

}  // namespace amountgrid
