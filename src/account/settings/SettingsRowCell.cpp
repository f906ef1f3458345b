/*
 * Builds a settings row from fixed frames and wires its update button. make constructs the cell
 * and then calls build, which creates the labels, arrow and button; the other methods then fill in
 * the title and add or remove the border lines. The line pointers double as the record of which
 * lines are present, and a tap on the button runs whatever action the cell holds at that moment.
 */
#include "account/settings/SettingsRowCell.h"

#include "dataservice/NetConfiguration.h"
#include "foundation/KuvSkinManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
constexpr double kSettingsRowWidth = 320;
constexpr ui::Color kSettingsRowLineColour = ui::Color::rgb255(217, 217, 217);
constexpr ui::Color kSettingsRowTitleColour = ui::Color::rgb255(51, 51, 51);
constexpr ui::Color kSettingsRowDetailColour = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kSettingsRowPink = ui::Color::rgb255(247, 86, 128);
}  // namespace

std::shared_ptr<SettingsRowCell> SettingsRowCell::make() {
  // The constructor leaves the labels null and build fills them in, so a cell made without build
  // would crash in loadCellData.
  auto cell = std::make_shared<SettingsRowCell>(kReuseIdentifier);
  cell->build();
  return cell;
}

SettingsRowCell::SettingsRowCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
  setFrame({0, 0, kSettingsRowWidth, kHeight});
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(ui::Color::white());
}

void SettingsRowCell::build() {
  const auto content = contentView();
  titleLab_ = std::make_shared<ui::Label>(ui::Rect{15, 0, 278, kHeight});
  titleLab_->setFont(ui::Font::systemFont(15));
  titleLab_->setTextColor(kSettingsRowTitleColour);
  detaiLab_ = std::make_shared<ui::Label>(ui::Rect{150, 0, 140, kHeight});
  detaiLab_->setFont(ui::Font::systemFont(13));
  detaiLab_->setTextColor(kSettingsRowDetailColour);
  detaiLab_->setTextAlignment(ui::TextAlignment::Right);
  // This label and detaiLab_ both end at x = 290, which leaves 6 pt before the arrow at 296.
  redLabel_ = std::make_shared<ui::Label>(ui::Rect{200, 0, 90, kHeight});
  redLabel_->setFont(ui::Font::systemFont(13));
  redLabel_->setTextColor(kSettingsRowPink);
  redLabel_->setTextAlignment(ui::TextAlignment::Right);
  // The version, the arrow and the button all end at x = 305 (150 + 155, 296 + 9, 235 + 70) and so
  // overlap. build hides none of them; whoever sets up the row has to choose.
  versionLab_ = std::make_shared<ui::Label>(ui::Rect{150, 0, 155, kHeight});
  versionLab_->setFont(ui::Font::systemFont(13));
  versionLab_->setTextColor(kSettingsRowDetailColour);
  versionLab_->setTextAlignment(ui::TextAlignment::Right);
  versionLab_->setText("当前版本 V" + NetConfiguration::sharedNetConfig().getVersion());
  arrowImgView_ = std::make_shared<ui::ImageView>(ui::Rect{296, 15, 9, 14});
  arrowImgView_->setImage(KuvSkinManager::sharedManager().imageNamed("message_arrow"));
  arrowImgView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  updataBtn_ = std::make_shared<ui::Button>(ui::Rect{235, 8, 70, 28});
  updataBtn_->setTitle("立即更新", ui::ControlStateNormal);
  updataBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  updataBtn_->setTitleFont(ui::Font::systemFont(13));
  updataBtn_->setBackgroundColor(kSettingsRowPink);
  updataBtn_->setCornerRadius(4);
  // The handler captures nothing, so the button does not own its cell, and an action set later is
  // still the one that runs.
  updataBtn_->addAction(
      "updateButtonEvent:",
      [](ui::Control& sender) {
        // The button finds its cell through its superviews: a cell already gone reaches nothing.
        for (auto v = sender.superview(); v; v = v->superview()) {
          if (auto* cell = dynamic_cast<SettingsRowCell*>(v.get())) {
            if (cell->updateAction_) cell->updateAction_();
            return;
          }
        }
      },
      ui::ControlEventTouchUpInside);
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{titleLab_, detaiLab_, redLabel_, versionLab_,
                                                                           arrowImgView_, updataBtn_}) {
    content->addSubview(part);
  }
}

void SettingsRowCell::loadCellData(const std::string& title) { titleLab_->setText(title); }

void SettingsRowCell::addCustomSeparateLineFirstCell() {
  // A second call adds nothing, so repeated setup cannot stack lines.
  if (topLine_) return;
  topLine_ = std::make_shared<ui::View>(ui::Rect{0, 0, kSettingsRowWidth, 1});
  topLine_->setBackgroundColor(kSettingsRowLineColour);
  contentView()->addSubview(topLine_);
}

void SettingsRowCell::addCustomSeparateLine() {
  if (bottomLine_) return;
  // With a height of 44 the line lies at y = 43, the last point inside the cell.
  bottomLine_ = std::make_shared<ui::View>(ui::Rect{0, kHeight - 1, kSettingsRowWidth, 1});
  bottomLine_->setBackgroundColor(kSettingsRowLineColour);
  contentView()->addSubview(bottomLine_);
}

void SettingsRowCell::removeCustomSeparateLine() {
  if (topLine_) topLine_->removeFromSuperview();
  if (bottomLine_) bottomLine_->removeFromSuperview();
  // Clearing the pointers makes hasTopLine and hasBottomLine false and lets the add methods draw
  // again when the cell is reused.
  topLine_ = nullptr;
  bottomLine_ = nullptr;
}
