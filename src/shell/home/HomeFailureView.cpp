/*
 * Assembles the picture, the text and a tap recogniser into one plain view, which the caller
 * places and can find again by its tag. The view keeps no link to the page except through the
 * callback.
 */
#include "shell/home/HomeFailureView.h"

#include "foundation/KuvSkinManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

std::shared_ptr<ui::View> HomeFailureView::make(int tag, const std::string& text, std::function<void()> tapped) {
  auto view = std::make_shared<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
  view->setTag(tag);
  view->setBackgroundColor(ui::Color::clear());
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{45, 0, 116, 121});
  picture->setImage(KuvSkinManager::sharedManager().imageNamed("Index_emptyHistory"));
  view->addSubview(picture);
  auto label = std::make_shared<ui::Label>(ui::Rect{0, 140, kWidth, 35});
  label->setText(text);
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(ui::Color{141 / 255.0, 141 / 255.0, 141 / 255.0, 1});
  label->setTextAlignment(ui::TextAlignment::Center);
  view->addSubview(label);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // The callback is moved into the action and lives as long as it does, so a page that owns this
  // view should capture itself weakly. Calling an empty std::function would throw, hence the test.
  tap->addAction(view.get(), [tapped = std::move(tapped)](ui::GestureRecognizer&) {
    if (tapped) tapped();
  });
  view->addGestureRecognizer(tap);
  return view;
}
