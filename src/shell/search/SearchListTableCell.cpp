/*
 * Fills a result row from a room and a keyword. The audience label comes from the layout, while
 * the name and id labels are built anew on each load; their tags let the next load find and remove
 * them, so a reused cell does not stack them. SearchRules decides which part of each text is
 * coloured.
 */
#include "shell/search/SearchListTableCell.h"

#include "platform/ui/Label.h"
#include "screens/QVAttributedLabel.h"
#include "shell/search/SearchRules.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Rect kResultNameFrame{14, 11, 265, 21};
constexpr ui::Rect kResultIdFrame{14, 38, 204, 21};
constexpr double kResultNameFont = 15;
constexpr double kResultIdFont = 14;
constexpr ui::Color kResultLineColour = ui::Color::rgb255(212, 212, 212);
}  // namespace

// Null when the layout yields no cell, so callers have to check.
std::shared_ptr<SearchListTableCell> SearchListTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<SearchListTableCell>(kLayoutName, reuseIdentifier);
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& SearchListTableCell::layoutBindings() {
  using C = SearchListTableCell;
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<C>().outlet("onlineInfoLabel", &C::onlineInfoLabel_).outlet("bgView", &C::bgView_);
  return table;
}

void SearchListTableCell::cleanContent() {
  for (const int tag : {kNameTag, kIdTag}) {
    if (auto old = contentView()->viewWithTag(tag)) old->removeFromSuperview();
  }
}

void SearchListTableCell::loadCellDataWithItem(const QVRoomItem& room, const std::string& keyword) {
  currentQVRoomItem_ = room;
  // An absent number sets an empty text, which clears what a reused cell showed before.
  if (onlineInfoLabel_) onlineInfoLabel_->setText(room.userNumber.value_or(""));
  // Runs before the keyword check, so a load with an empty keyword leaves no labels of the former
  // room behind.
  cleanContent();
  if (keyword.empty()) return;
  const auto add = [&](int tag, const ui::Rect& frame, const std::string& text, double fontSize) {
    auto label = std::make_shared<QVAttributedLabel>(frame);
    label->setTag(tag);
    label->setFont(ui::Font::systemFont(fontSize));
    label->loadTextWithAttributedString(SearchRules::highlighted(text, keyword, fontSize));
    contentView()->addSubview(label);
  };
  add(kNameTag, kResultNameFrame, room.roomName.value_or(""), kResultNameFont);
  // The prefix belongs to the searched text and counts in the offsets: keyword "12" in "ID:3125"
  // is coloured from byte 4 for 2 bytes.
  add(kIdTag, kResultIdFrame, "ID:" + room.roomId.value_or(""), kResultIdFont);
}

std::shared_ptr<QVAttributedLabel> SearchListTableCell::nameLabel() {
  return std::dynamic_pointer_cast<QVAttributedLabel>(contentView()->viewWithTag(kNameTag));
}

std::shared_ptr<QVAttributedLabel> SearchListTableCell::idLabel() {
  return std::dynamic_pointer_cast<QVAttributedLabel>(contentView()->viewWithTag(kIdTag));
}

void SearchListTableCell::addCustomSeparateLine() {
  // With a row height of 96 the line sits at y = 95. It carries neither label tag, so cleanContent
  // leaves it in place on a later load.
  auto line = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 1, 320, 1});
  line->setBackgroundColor(kResultLineColour);
  contentView()->addSubview(line);
}
