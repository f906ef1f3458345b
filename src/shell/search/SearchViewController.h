#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TextField.h"
#include "screens/CommandAlertView.h"
#include "screens/SmartRefreshTableViewController.h"
#include "shell/search/SearchHistoryViewController.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// Finds a room by name or id. Typing only updates the history page below the bar (recent words
// for an empty field, suggestions otherwise) and hides the results; the search key or button
// sends the trimmed keyword (at most 20 UTF-16 units; a blank one is not sent) from page 1, and
// shows the result rooms page by page with the keyword coloured; a tap enters the room. A 21st
// character typed shows one alert and the field goes back to its last accepted text.
// Layout "SearchViewController". Main thread only.
class SearchViewController : public SmartRefreshTableViewController,
                             public SearchHistoryDelegate,
                             public CommandAlertViewDelegate,
                             public platform::ui::TextFieldDelegate {
 public:
  static constexpr char kLayoutName[] = "SearchViewController";
  static constexpr char kCellIdentifier[] = "SearchListTableCell";
  static constexpr char kTooLongTitle[] = "亲,搜索关键字不能超过20个字符噢";
  static constexpr char kBlankTip[] = "快输入房间名称或ID搜索帅哥、美女吧~";
  static constexpr char kNoResultTip[] = "暂无结果,请重新搜索";

  static std::shared_ptr<SearchViewController> make();
  SearchViewController();
  ~SearchViewController() override;
  std::string className() const override { return "SearchViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void sendNetRequestToServer() override;
  void searchTextDidChanged();
  void onSearchBtnClicked(platform::ui::Control& sender);
  void clickToBack(platform::ui::Control& sender);

  // ---- Text field ------------------------------------------------------------------------------
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  bool textFieldShouldClear(platform::ui::TextField& field) override;
  // ---- History page --------------------------------------------------------------------------
  void selectSearchHistoryString(const std::string& word) override;
  void cancelKeyBoard() override;
  void historyTitleHideState(bool hidden) override;
  // ---- Alerts ----------------------------------------------------------------------------------
  void commandAlertDidDismissWithAlert(CommandAlertView& alert) override;
  // ---- Results ---------------------------------------------------------------------------------
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  const std::shared_ptr<platform::ui::TextField>& searchTextField() const { return searchTextField_; }
  const std::shared_ptr<SearchHistoryViewController>& searchHistoryViewController() const {
    return searchHistoryViewController_;
  }
  const std::shared_ptr<platform::ui::Label>& hisoryTitleLabel() const { return hisoryTitleLabel_; }
  const std::string& currentInputString() const { return currentInputString_; }
  bool isAlterShow() const { return isAlterShow_; }
  bool resultsShown() const;
  const std::vector<std::shared_ptr<QVRoomItem>>& rooms() const { return rooms_; }

 private:
  void createSearchHistoryPage();
  void requestSearchListSuccess(const ResponsePtr& response);
  void requestSearchListFail(const ResponsePtr& response);
  void takeRooms();
  void closeKeyboard();

  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::View> searchView_;
  std::shared_ptr<platform::ui::Label> hisoryTitleLabel_;
  std::shared_ptr<platform::ui::TextField> searchTextField_;
  std::shared_ptr<platform::ui::ImageView> searchTextFieldBg_;
  std::string currentInputString_;
  std::shared_ptr<SearchHistoryViewController> searchHistoryViewController_;
  bool isAlterShow_ = false;
  std::vector<std::shared_ptr<QVRoomItem>> rooms_;
  platform::ObserverToken textChanged_;
};
