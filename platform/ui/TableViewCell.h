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
// The mark a cell draws at its right edge: a chevron (the row opens something) or a tick.
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };

// The lines a table has its cells draw: along the bottom edge from `inset.left` to the width
// less `inset.right` and, on the first row of a grouped section, along the whole top edge.
// No colour: no lines.
struct CellSeparator {
  std::optional<Color> color;
  EdgeInsets inset;
  bool topEdge = false;
  bool bottomFullWidth = false;  // the last row of a grouped section closes it edge to edge
  friend bool operator==(const CellSeparator&, const CellSeparator&) = default;
};

// The view that holds a row's content inside its cell. Touch filters compare its class name
// ("UITableViewCellContentView") to leave drags that start on a row to the table.
class TableViewCellContentView : public View {
 public:
  using View::View;
  std::string className() const override { return "UITableViewCellContentView"; }
};

// One row of a table. Its content goes into contentView(), which fills the cell less the
// accessory (at the right edge, 15 pt in, centred vertically, 10 pt clear of the content) or,
// while a swipe shows it, the delete button. Cells are reused: a table keeps cells that
// scrolled away under their reuse identifier and hands them out again (TableView::dequeue…);
// the table calls prepareForReuse() first. Main thread only.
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

  // ---- Accessory ----------------------------------------------------------------------------
  static constexpr double kAccessoryMargin = 15;  // from the cell's right edge
  static constexpr double kAccessoryGap = 10;     // between the content and the accessory
  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  // A view of the caller's (a switch) in place of the type's mark; null for none.
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  // Where the accessory sits in the cell (empty without one).
  Rect accessoryRect() const;

  // The separator's left and right inset (top and bottom are not used): the table's until the
  // cell is given its own.
  EdgeInsets separatorInset() const { return ownSeparatorInset_.value_or(separator_.inset); }
  void setSeparatorInset(EdgeInsets inset);

  // Called by the table before the cell is handed out again; resets selection and alpha.
  virtual void prepareForReuse();

  // ---- Set by the table --------------------------------------------------------------------
  void setSeparator(const CellSeparator& separator);
  const CellSeparator& separator() const { return separator_; }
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
  // After the highlight changed (a touch on the row began or ended): cells that paint their own
  // pressed look do it here.
  virtual void highlightDidChange() {}

 private:
  // A view cannot be the superview of anything while it is being made (nothing holds it yet):
  // the content view joins the cell once the cell is held.
  void attachContentView() const;
  // The content view's frame: the bounds less the accessory or the delete button.
  Rect contentRect() const;
  // The accessory's size: the view's, or the type's mark.
  Size accessorySize() const;
  void drawAccessoryMark(GraphicsContext& g) const;

  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Button> deleteButton_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool selected_ = false;
  bool highlighted_ = false;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  CellSeparator separator_;
  std::optional<EdgeInsets> ownSeparatorInset_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace platform::ui
