/*
 * Styles a two-part segment bar by setting titles, colours, fonts and background images per
 * control state. Each colour, font and image list holds one entry per segment, left first.
 */
#include "account/TwoSegmentLook.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/Control.h"
#include "screens/KuvSegmentButton.h"

namespace ui = platform::ui;

void applyTwoSegmentLook(KuvSegmentButton& bar, const std::vector<std::string>& titles, double fontSize) {
  const auto pink = ui::Color::rgb255(247, 86, 128);
  // Highlighted and selected together form a state value of their own, so the combination is
  // listed too; otherwise pressing the selected segment would not be covered by this look.
  const unsigned selectedStates[] = {ui::ControlStateHighlighted, ui::ControlStateSelected,
                                     ui::ControlStateHighlighted | ui::ControlStateSelected};
  bar.setButtonsTitle(titles, ui::ControlStateNormal);
  bar.setButtonsColor({ui::Color::white(), ui::Color::white()}, ui::ControlStateNormal);
  bar.setButtonsFont({ui::Font::systemFont(fontSize), ui::Font::systemFont(fontSize)}, ui::ControlStateNormal);
  const auto& skin = KuvSkinManager::sharedManager();
  // The image names run opposite to the states: the "highlight" pair serves the normal state and
  // the "normal" pair the pressed or selected ones.
  bar.setButtonsImage(
      {skin.imageNamed("index_left_segbutton_highlight.png"), skin.imageNamed("index_right_segbutton_highlight.png")},
      ui::ControlStateNormal);
  for (const unsigned state : selectedStates) {
    bar.setButtonsColor({pink, pink}, state);
    bar.setButtonsImage(
        {skin.imageNamed("index_left_segbutton_normal.png"), skin.imageNamed("index_right_segbutton_normal.png")},
        state);
  }
}
