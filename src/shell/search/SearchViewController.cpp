/*
 * Runs a room search from the text field to the result table. An accepted text change goes to the
 * embedded history page, which answers through SearchHistoryDelegate; the search key and the
 * button share textFieldShouldReturn, which checks the keyword, has it recorded and sends the
 * request. The answer passes through the base class handlers, then takeRooms turns
 * responseDataArray_ into the rooms_ that the table methods read. The history page and the results
 * share one area, and hiding or showing the results table decides which is seen.
 * currentInputString_ holds the text to fall back to when an input is too long.
 */
#include "shell/search/SearchViewController.h"

#include "dataservice/HomeIndexRequests.h"
#include "dataservice/ResponseItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInputNotifications.h"
#include "shell/search/SearchListTableCell.h"
#include "shell/search/SearchRules.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kResultsBackground = ui::Color::rgb255(245, 245, 245);
constexpr ui::Color kPlaceholderColour = ui::Color::rgb255(153, 153, 153);
constexpr double kHistoryPageWidth = 320;
}  // namespace

std::shared_ptr<SearchViewController> SearchViewController::make() { return std::make_shared<SearchViewController>(); }

SearchViewController::SearchViewController() : SmartRefreshTableViewController(kLayoutName) {}

SearchViewController::~SearchViewController() = default;

const ui::LayoutBindings& SearchViewController::layoutBindings() const {
  using C = SearchViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(SmartRefreshTableViewController::layoutBindings())
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("searchView", &C::searchView_)
                                              .outlet("hisoryTitleLabel", &C::hisoryTitleLabel_)
                                              .outlet("searchTextField", &C::searchTextField_)
                                              .outlet("searchTextFieldBg", &C::searchTextFieldBg_)
                                              .action("onSearchBtnClicked:", &C::onSearchBtnClicked)
                                              .action("clickToBack:", &C::clickToBack);
  return table;
}

// The history page is created before the text observer is registered, so a change notification
// finds a page to go to. The observer is tied to this one field and kept alive by the token in
// textChanged_.
void SearchViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  const auto self = std::static_pointer_cast<SearchViewController>(shared_from_this());
  createSearchHistoryPage();
  if (searchTextField_) {
    searchTextField_->setDelegate(self);
    searchTextField_->setPlaceholderColor(kPlaceholderColour);
    textChanged_ = platform::NotificationCenter::defaultCenter().observe(
        ui::kTextFieldTextDidChangeNotification, searchTextField_.get(),
        platform::bindWeak(
            std::weak_ptr<SearchViewController>(self),
            [](SearchViewController& screen, const platform::Notification&) { screen.searchTextDidChanged(); }));
  }
}

// Observation ends before the field is let go. Dropping the history page matters for the next
// load: createSearchHistoryPage returns early while the pointer is set. rooms_ and
// currentInputString_ are kept.
void SearchViewController::viewDidUnload() {
  textChanged_ = {};
  searchHistoryViewController_ = nullptr;
  contentView_ = nullptr;
  searchView_ = nullptr;
  hisoryTitleLabel_ = nullptr;
  searchTextField_ = nullptr;
  searchTextFieldBg_ = nullptr;
  SmartRefreshTableViewController::viewDidUnload();
}

void SearchViewController::createSearchHistoryPage() {
  if (smartRefreshTableView_) smartRefreshTableView_->setHidden(true);
  if (searchHistoryViewController_ || !contentView_) return;
  searchHistoryViewController_ = SearchHistoryViewController::make();
  // Set before view() is first called below, because loading that view starts the recent words
  // query, whose answer reports the title state to the delegate.
  searchHistoryViewController_->setDelegate(std::static_pointer_cast<SearchViewController>(shared_from_this()));
  const double top = searchView_ ? searchView_->frame().maxY() : 0;
  addChildViewController(searchHistoryViewController_);
  // The page fills what is left under the search bar: a bar ending at y = 44 in a content view 460
  // high gives a page 416 high.
  searchHistoryViewController_->view()->setFrame(
      ui::Rect{0, top, kHistoryPageWidth, contentView_->bounds().height() - top});
  contentView_->addSubview(searchHistoryViewController_->view());
  if (smartRefreshTableView_) {
    // The results table lies above the history page, so showing it covers the page and hiding it
    // uncovers the page again.
    contentView_->bringSubviewToFront(smartRefreshTableView_.get());
    smartRefreshTableView_->setBackgroundColor(kResultsBackground);
  }
}

bool SearchViewController::resultsShown() const {
  return smartRefreshTableView_ && !smartRefreshTableView_->isHidden();
}

void SearchViewController::closeKeyboard() {
  // Checked first so that closing the keyboard does not ask for a view that is not loaded.
  if (isViewLoaded()) ui::endEditing(*view(), true);
}

void SearchViewController::searchTextDidChanged() {
  if (!searchTextField_) return;
  const std::string text = searchTextField_->text();
  if (SearchRules::fitsLength(text)) {
    // Remembered as the text to go back to if the next change is too long.
    currentInputString_ = text;
    if (smartRefreshTableView_) smartRefreshTableView_->setHidden(true);
    if (searchHistoryViewController_) searchHistoryViewController_->searchInputText(text);
    return;
  }
  // One alert at a time: further long inputs while it is up are still undone below, but add no
  // second alert.
  if (!isAlterShow_) {
    if (auto alert = CommandAlertView::create(std::string(kTooLongTitle), std::nullopt,
                                              std::static_pointer_cast<SearchViewController>(shared_from_this()),
                                              CommandAlertView::kOneButtonType)) {
      alert->show();
      isAlterShow_ = true;
    }
  }
  searchTextField_->resignFirstResponder();
  // The whole change is undone, not cut to fit: with "abc" accepted, pasting 30 letters brings
  // back "abc".
  searchTextField_->setText(currentInputString_);
}

// Lets the next long input show an alert again. This call depends on the screen being passed as
// the alert's delegate in searchTextDidChanged.
void SearchViewController::commandAlertDidDismissWithAlert(CommandAlertView& /*alert*/) { isAlterShow_ = false; }

void SearchViewController::textFieldDidBeginEditing(ui::TextField& /*field*/) {
  if (searchTextFieldBg_) {
    searchTextFieldBg_->setImage(KuvSkinManager::sharedManager().imageNamed("index_searchbar_hightlight.png"));
  }
}

// Also called by onSearchBtnClicked, so key and button behave alike. The event is logged before
// the checks and therefore counts blank and overlong tries too. A blank keyword and a sent search
// both go on to close the keyboard at the end.
bool SearchViewController::textFieldShouldReturn(ui::TextField& field) {
  if (searchTextFieldBg_) {
    searchTextFieldBg_->setImage(KuvSkinManager::sharedManager().imageNamed("index_searchbar_normal.png"));
  }
  platform::Analytics::shared().event("searchRoom", {{"label", "搜索房间"}});
  const std::string keyword = SearchRules::trimmed(field.text());
  if (keyword.empty()) {
    showAutoDismissTextAlert(std::string(kBlankTip));
    // Uncovers the history page, as the earlier results do not belong to a blank keyword.
    if (smartRefreshTableView_) smartRefreshTableView_->setHidden(true);
  } else if (!SearchRules::fitsLength(field.text())) {
    // The keyboard stays; nothing is sent.
    if (auto alert =
            CommandAlertView::create(std::string(kTooLongTitle), std::nullopt, {}, CommandAlertView::kOneButtonType)) {
      alert->show();
    }
    return true;
  } else {
    if (smartRefreshTableView_ && contentView_) {
      smartRefreshTableView_->setHidden(false);
      contentView_->bringSubviewToFront(smartRefreshTableView_.get());
    }
    // Recorded before the request goes out, so the word stays in the history even if the request
    // fails.
    if (searchHistoryViewController_) searchHistoryViewController_->searchWord(keyword);
    // A new search starts at the first page and replaces the rows.
    page_ = 1;
    isRefresh_ = true;
    // Both answer handlers take the waiting display down again.
    showWaitingHUDInView(contentView_ ? contentView_ : view());
    sendNetRequestToServer();
  }
  closeKeyboard();
  return true;
}

bool SearchViewController::textFieldShouldClear(ui::TextField& field) {
  field.setText("");
  return true;
}

void SearchViewController::onSearchBtnClicked(ui::Control& /*sender*/) {
  if (searchTextField_) textFieldShouldReturn(*searchTextField_);
}

void SearchViewController::clickToBack(ui::Control& /*sender*/) { customPopViewController(); }

// The keyword is read from the field on each call, while page_ selects the page; a caller that
// wants a new search has to reset page_ first, as textFieldShouldReturn does. The callbacks are
// weakly bound, so a pending request does not keep the screen alive.
void SearchViewController::sendNetRequestToServer() {
  const std::string keyword = searchTextField_ ? SearchRules::trimmed(searchTextField_->text()) : std::string();
  const std::weak_ptr<SearchViewController> weak = std::static_pointer_cast<SearchViewController>(shared_from_this());
  HomeIndexRequests::sendSearchRoomRequestWithKeyword(
      keyword, std::to_string(page_), weak, platform::bindWeak(weak, &SearchViewController::requestSearchListSuccess),
      platform::bindWeak(weak, &SearchViewController::requestSearchListFail));
}

// The base handler runs before takeRooms, which reads the array the base class keeps. The tip
// depends on the rooms that remain after takeRooms has filtered them, not on the size of the
// answer.
void SearchViewController::requestSearchListSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  requestSuccess(response);
  takeRooms();
  if (rooms_.empty()) showAutoDismissTextAlert(std::string(kNoResultTip));
}

// The rows are rebuilt after a failure too, so the table keeps matching the base class's array. A
// null response is allowed and passes no text to the alert.
void SearchViewController::requestSearchListFail(const ResponsePtr& response) {
  hideWaitingHUD();
  requestFail(response);
  takeRooms();
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt);
}

// Rebuilds the list from the whole array each time, so an answer adds no room twice. The pointer
// form of any_cast gives null for another type instead of throwing; such entries and null rooms
// are skipped, which is why the row methods can dereference rooms_[row] after a bounds check.
void SearchViewController::takeRooms() {
  rooms_.clear();
  if (responseDataArray_) {
    for (const auto& model : *responseDataArray_) {
      if (const auto* room = std::any_cast<std::shared_ptr<QVRoomItem>>(&model); room && *room) rooms_.push_back(*room);
    }
  }
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

// Puts the word in the field and gives it the focus, but sends nothing; the user still has to
// start the search. currentInputString_ follows, so that a later overlong input falls back to this
// word.
void SearchViewController::selectSearchHistoryString(const std::string& word) {
  if (!searchTextField_) return;
  searchTextField_->setText(word);
  currentInputString_ = word;
  searchTextField_->becomeFirstResponder();
}

void SearchViewController::cancelKeyBoard() { closeKeyboard(); }

void SearchViewController::historyTitleHideState(bool hidden) {
  // The history page can report while no label is bound, hence the check.
  if (hisoryTitleLabel_) hisoryTitleLabel_->setHidden(hidden);
}

int SearchViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(rooms_.size());
}

std::optional<double> SearchViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return SearchListTableCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> SearchViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  // With 10 rooms, row 9 is the last (9 + 1 == 10); with no rooms, no row passes as last.
  const bool last = row + 1 == rooms_.size();
  auto cell = std::dynamic_pointer_cast<SearchListTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // The last row's line is its own: that row gets a fresh cell.
  if (!cell || last) cell = SearchListTableCell::make(kCellIdentifier);
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  if (row >= rooms_.size()) return cell;
  if (last) cell->addCustomSeparateLine();
  // Colours by the text now in the field. An empty keyword would leave the row without its name
  // and id labels.
  cell->loadCellDataWithItem(*rooms_[row], searchTextField_ ? SearchRules::trimmed(searchTextField_->text()) : "");
  return cell;
}

// This override replaces the base class's scroll handling, so the base version has to be called as
// well.
void SearchViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  SmartRefreshTableViewController::scrollViewDidScroll(scrollView);
  closeKeyboard();
}

void SearchViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= rooms_.size()) return;
  closeKeyboard();
  platform::Analytics::shared().event("enterRoom", {{"label", "搜索"}});
  // The room is copied, so later changes to the entered room's item do not reach the one in the
  // list.
  auto room = std::make_shared<QVRoomItem>(*rooms_[row]);
  enterLiveRoomWithRoomItem(room, std::nullopt);
}
