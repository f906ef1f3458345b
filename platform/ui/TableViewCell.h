#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Button;

// How a selected or touched row shows it.
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// The view that holds a row's content inside its cell. Touch filters compare its class name
// ("UITableViewCellContentView") to leave drags that start on a row to the table.
class TableViewCellContentView : public View {
 public:
  using View::View;
  std::string className() const override { return "UITableViewCellContentView"; }
};

// One row of a table. Its content goes into contentView(), which fills the cell (less the
// delete button while a swipe shows it). Cells are reused: a table keeps cells that scrolled
// away under their reuse identifier and hands them out again (TableView::dequeue…); the table
// calls prepareForReuse() first. Main thread only.
class TableViewCell : public View {
 public:
  static constexpr double kDefaultHeight = 44;

  explicit TableViewCell(std::string reuseIdentifier = "");
  std::string className() const override { return "UITableViewCell"; }

  // A cell of class Cell built from the layout file `name`, whose first object is the cell
  // itself ({"owner": true, …}): its frame and properties apply to the cell, its outlets and
  // actions bind to it, its subviews go into the content view. Null (and the error in
  // `error`, when given) if the layout does not load.
  template <class Cell>
  static std::shared_ptr<Cell> fromLayout(std::string_view name, std::string reuseIdentifier,
                                          std::string* error = nullptr) {
    auto cell = std::make_shared<Cell>(std::move(reuseIdentifier));
    auto result = LayoutLoader::load(name, cell);
    if (!result.ok()) {
      if (error) *error = result.error;
      return nullptr;
    }
    cell->adoptSubviewsIntoContentView();
    return cell;
  }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const;

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted, bool animated = false);

  // Called by the table before the cell is handed out again; resets selection and alpha.
  virtual void prepareForReuse();

  // ---- Set by the table --------------------------------------------------------------------
  // The line along the bottom edge (none when empty).
  void setSeparatorColor(std::optional<Color> color);
  // The delete button a swipe shows at the right edge (null when none).
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
  void showDeleteConfirmation(std::shared_ptr<Button> button);
  void hideDeleteConfirmation();

  void layoutSubviews() override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

  // Moves every direct subview other than the content view into it (after a layout load).
  void adoptSubviewsIntoContentView();

 protected:
  void willMoveToSuperview(View* newSuperview) override;

 private:
  // A view cannot be the superview of anything while it is being made (nothing holds it yet):
  // the content view joins the cell once the cell is held.
  void attachContentView() const;

  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Button> deleteButton_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool selected_ = false;
  bool highlighted_ = false;
  std::optional<Color> separatorColor_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace platform::ui
