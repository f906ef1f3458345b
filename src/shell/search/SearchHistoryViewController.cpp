/*
 * Keeps one vector of words in step with the word store and feeds it to the table. Loading the
 * view, a change of the search text or a search sent asks the store for a list; the answer arrives
 * in a weakly bound callback that replaces the vector, settles the tip and the title, and reloads
 * the table. A delete goes to the store first and leaves the vector when the store calls back.
 * Picks, scrolling and the title's state go out through a weak delegate. Queries use
 * shared_from_this(), so a shared_ptr must own the object, as make() arranges.
 */
#include "shell/search/SearchHistoryViewController.h"

#include "foundation/KuvSkinManager.h"
#include "platform/WeakCallback.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/search/SearchHistoryTableCell.h"
#include "shell/search/SearchRules.h"

namespace ui = platform::ui;

namespace {
// The picture is centred on x = 160 (102 + 116 / 2) and so is the label (80 + 160 / 2); the label
// starts at y = 201, where the picture ends (80 + 121). Moving one means moving the other.
constexpr ui::Rect kWordsTipPicture{102, 80, 116, 121};
constexpr ui::Rect kWordsTipLabel{80, 201, 160, 20};
constexpr ui::Color kWordsTipColour = ui::Color::rgb255(141, 141, 141);
}  // namespace

std::shared_ptr<SearchHistoryViewController> SearchHistoryViewController::make() {
  return std::make_shared<SearchHistoryViewController>();
}

SearchHistoryViewController::SearchHistoryViewController()
    : BaseUIViewController(kLayoutName), awManager_(AssociatingWordsManager::make()) {}

const ui::LayoutBindings& SearchHistoryViewController::layoutBindings() const {
  using C = SearchHistoryViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("serachHistoryTableView", &C::serachHistoryTableView_);
  return table;
}

// The table is wired before the first query, so that the answer finds a data source to reload
// from. The delegate has to be set before the view loads, or it may miss the title state that this
// answer reports.
void SearchHistoryViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (serachHistoryTableView_) {
    const auto self = std::static_pointer_cast<SearchHistoryViewController>(shared_from_this());
    serachHistoryTableView_->setDataSource(self);
    serachHistoryTableView_->setDelegate(self);
  }
  listRecentWords();
}

// The tip views go together with the view they were added to; with the pointers null,
// showEmptyImgTip builds new ones for the next view.
void SearchHistoryViewController::viewDidUnload() {
  serachHistoryTableView_ = nullptr;
  emptyTipImgView_ = nullptr;
  emptyTipLabel_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

void SearchHistoryViewController::listRecentWords() {
  const std::weak_ptr<SearchHistoryViewController> weak =
      std::static_pointer_cast<SearchHistoryViewController>(shared_from_this());
  awManager_->localSearchHistoryList(platform::bindWeak(
      weak, [](SearchHistoryViewController& self, const std::optional<std::vector<std::string>>& words) {
        self.takeWords(words);
        if (self.localHistoryArray_.empty()) {
          self.showEmptyImgTip();
        } else {
          self.hideEmptyImgTip();
        }
        if (self.serachHistoryTableView_) self.serachHistoryTableView_->reloadData();
      }));
}

// An absent list and an empty one end up the same: zero rows.
void SearchHistoryViewController::takeWords(const std::optional<std::vector<std::string>>& words) {
  localHistoryArray_ = words.value_or(std::vector<std::string>{});
}

// The tip goes and the title comes back at once, before the store answers; an answer without
// suggestions then hides the title again. The store is asked for the trimmed text, so " ab " looks
// up "ab".
void SearchHistoryViewController::searchInputText(const std::string& text) {
  hideEmptyImgTip();
  if (checkIsEmptyText(text)) {
    listRecentWords();
    return;
  }
  const std::weak_ptr<SearchHistoryViewController> weak =
      std::static_pointer_cast<SearchHistoryViewController>(shared_from_this());
  awManager_->localAssociatingSearchWithString(
      SearchRules::trimmed(text), platform::bindWeak(weak, [](SearchHistoryViewController& self,
                                                              const std::optional<std::vector<std::string>>& words) {
        self.takeWords(words);
        if (self.localHistoryArray_.empty()) {
          self.tellTitleHidden(true);
        } else {
          self.hideEmptyImgTip();
        }
        if (self.serachHistoryTableView_) self.serachHistoryTableView_->reloadData();
      }));
}

// The insert is issued first, so that the list requested next can contain the new word. That list
// also replaces any suggestions on show.
void SearchHistoryViewController::searchWord(const std::string& word) {
  awManager_->insertSearchWord(word);
  listRecentWords();
}

void SearchHistoryViewController::tellTitleHidden(bool hidden) {
  if (const auto delegate = delegate_.lock()) delegate->historyTitleHideState(hidden);
}

// emptyTipImgView_ stands for the whole tip: while it is set, a repeated call adds no second pair
// of views and just brings the picture forward and hides the title again.
void SearchHistoryViewController::showEmptyImgTip() {
  if (!emptyTipImgView_) {
    emptyTipImgView_ = std::make_shared<ui::ImageView>(kWordsTipPicture);
    emptyTipImgView_->setImage(KuvSkinManager::sharedManager().imageNamed("Index_emptyHistory"));
    emptyTipLabel_ = std::make_shared<ui::Label>(kWordsTipLabel);
    emptyTipLabel_->setTag(kEmptyTipLabelTag);
    emptyTipLabel_->setFont(ui::Font::systemFont(16));
    emptyTipLabel_->setTextColor(kWordsTipColour);
    emptyTipLabel_->setTextAlignment(ui::TextAlignment::Center);
    emptyTipLabel_->setText(kEmptyTip);
    view()->addSubview(emptyTipImgView_);
    view()->addSubview(emptyTipLabel_);
  }
  view()->bringSubviewToFront(emptyTipImgView_.get());
  tellTitleHidden(true);
}

void SearchHistoryViewController::hideEmptyImgTip() {
  // Comes before the early return because an empty suggestion list hides the title without putting
  // up a tip, and the title has to reappear in that case too.
  tellTitleHidden(false);
  if (!emptyTipImgView_) return;
  if (emptyTipLabel_) emptyTipLabel_->removeFromSuperview();
  emptyTipImgView_->removeFromSuperview();
  // Null marks the tip as down, both for showsEmptyTip() and for the next showEmptyImgTip, which
  // then builds it afresh.
  emptyTipImgView_ = nullptr;
  emptyTipLabel_ = nullptr;
}

int SearchHistoryViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(localHistoryArray_.size());
}

std::optional<double> SearchHistoryViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> SearchHistoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath) {
  auto cell =
      std::dynamic_pointer_cast<SearchHistoryTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = SearchHistoryTableCell::make(kCellIdentifier);
  // If the layout gives no cell, a plain one stands in, so the table still receives a cell for the
  // row.
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < localHistoryArray_.size()) cell->loadCellDataWithString(localHistoryArray_[row]);
  // Set on every pass, since a reused cell keeps the state of its former row: row 0 passes false
  // and shows the line, row 3 passes true and hides it.
  cell->setTopState(indexPath.row != 0);
  return cell;
}

bool SearchHistoryViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return true; }

void SearchHistoryViewController::commitEditingStyle(ui::TableView& /*table*/, ui::TableViewCellEditingStyle style,
                                                     ui::IndexPath indexPath) {
  // A negative row becomes a huge unsigned value, so the one upper-bound test below rejects it as
  // well.
  const auto row = static_cast<size_t>(indexPath.row);
  if (style != ui::TableViewCellEditingStyle::Delete || row >= localHistoryArray_.size()) return;
  // Copied because the list may have been replaced by the time the store calls back; the word, not
  // the row number, then tells what to remove.
  const std::string word = localHistoryArray_[row];
  const std::weak_ptr<SearchHistoryViewController> weak =
      std::static_pointer_cast<SearchHistoryViewController>(shared_from_this());
  awManager_->deleteSearchWord(word, [weak, word] {
    const auto self = weak.lock();
    if (!self) return;
    // Removes all equal entries, and does nothing if a newer list no longer holds the word.
    std::erase(self->localHistoryArray_, word);
    if (self->localHistoryArray_.empty()) {
      self->showEmptyImgTip();
    } else {
      self->hideEmptyImgTip();
    }
    if (self->serachHistoryTableView_) self->serachHistoryTableView_->reloadData();
  });
}

void SearchHistoryViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= localHistoryArray_.size()) return;
  if (const auto delegate = delegate_.lock()) delegate->selectSearchHistoryString(localHistoryArray_[row]);
}

void SearchHistoryViewController::scrollViewDidScroll(ui::ScrollView& /*scrollView*/) {
  if (const auto delegate = delegate_.lock()) delegate->cancelKeyBoard();
}
