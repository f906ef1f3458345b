#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"
#include "shell/search/AssociatingWordsManager.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// What the search history page tells the search screen.
class SearchHistoryDelegate {
 public:
  virtual ~SearchHistoryDelegate() = default;
  // A word was picked.
  virtual void selectSearchHistoryString(const std::string& word) = 0;
  // The list was scrolled.
  virtual void cancelKeyBoard() = 0;
  // Hide (true) or show the title above the list.
  virtual void historyTitleHideState(bool hidden) = 0;
};

// The page under the search bar: the ten most recent words while the field is empty, up to ten
// stored words containing the typed text otherwise. A tap picks a word, a swipe deletes it, and
// each search sent is recorded here. An empty recent list shows the tip "搜索记录空空如也"; an
// empty suggestion list only hides the title. Every store answer replaces the list.
// Layout "SearchHistoryViewController". Main thread only.
class SearchHistoryViewController : public BaseUIViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "SearchHistoryViewController";
  static constexpr char kCellIdentifier[] = "SearchHistoryTableCell";
  static constexpr double kRowHeight = 43;
  static constexpr char kEmptyTip[] = "搜索记录空空如也";
  static constexpr int kEmptyTipLabelTag = 1001;

  static std::shared_ptr<SearchHistoryViewController> make();
  SearchHistoryViewController();
  std::string className() const override { return "SearchHistoryViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void setDelegate(std::weak_ptr<SearchHistoryDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void viewDidUnload() override;
  // Every accepted change of the search field.
  void searchInputText(const std::string& text);
  // A search was sent: the word is recorded and the recent words are listed again.
  void searchWord(const std::string& word);

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
                          platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  const std::vector<std::string>& localHistoryArray() const { return localHistoryArray_; }
  bool showsEmptyTip() const { return emptyTipImgView_ != nullptr; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return serachHistoryTableView_; }
  const std::shared_ptr<AssociatingWordsManager>& store() const { return awManager_; }

 private:
  void listRecentWords();
  void takeWords(const std::optional<std::vector<std::string>>& words);
  void showEmptyImgTip();
  void hideEmptyImgTip();
  void tellTitleHidden(bool hidden);

  std::weak_ptr<SearchHistoryDelegate> delegate_;
  std::shared_ptr<AssociatingWordsManager> awManager_;
  std::vector<std::string> localHistoryArray_;
  std::shared_ptr<platform::ui::TableView> serachHistoryTableView_;
  std::shared_ptr<platform::ui::ImageView> emptyTipImgView_;
  std::shared_ptr<platform::ui::Label> emptyTipLabel_;
};
