// The search-word store, the search history page, the search screen, and the browsing history
// over the visited-room store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "dataservice/DBResultSet.h"
#include "dataservice/QVRoomItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/CommandAlertView.h"
#include "screens/QVAttributedLabel.h"
#include "screens/QVNavigationController.h"
#include "shell/HistoryManager.h"
#include "shell/history/BrowsingHistoryViewController.h"
#include "shell/history/HistoryVisiterTableCell.h"
#include "shell/search/AssociatingWordsManager.h"
#include "shell/search/SearchListTableCell.h"
#include "shell/search/SearchRules.h"
#include "shell/search/SearchViewController.h"

namespace {

using Json = nlohmann::ordered_json;
namespace ui = platform::ui;
using Words = std::optional<std::vector<std::string>>;

// An upper limit, not a pause: runUntil returns as soon as its condition holds, so the full 30
// seconds pass only when something fails.
constexpr auto kWait = std::chrono::seconds(30);

// ---- The word store ------------------------------------------------------------------------

class WordStoreTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env{platform::ClockMode::Real};
  std::shared_ptr<AssociatingWordsManager> store = AssociatingWordsManager::make();

  // Turns the store's callback into a return value by running the loop until it has fired. The
  // optional keeps a missing answer apart from an empty list.
  Words recent() {
    Words got;
    bool done = false;
    store->localSearchHistoryList([&](Words w) {
      got = std::move(w);
      done = true;
    });
    EXPECT_TRUE(env.loop.runUntil([&] { return done; }, kWait));
    return got;
  }
  Words suggested(const std::string& fragment) {
    Words got;
    bool done = false;
    store->localAssociatingSearchWithString(fragment, [&](Words w) {
      got = std::move(w);
      done = true;
    });
    EXPECT_TRUE(env.loop.runUntil([&] { return done; }, kWait));
    return got;
  }
  // Records each word and waits until it is listed first.
  void search(const std::vector<std::string>& words) {
    for (const auto& word : words) {
      // The insert finishes later, so the next word waits until this one is listed first. That
      // fixes the order of the words, which the tests below compare.
      store->insertSearchWord(word);
      ASSERT_TRUE(env.loop.runUntil(
          [&] {
            // Each check runs a complete query of its own, and the optional is tested before its
            // front is read.
            const auto listed = recent();
            return listed && !listed->empty() && listed->front() == word;
          },
          kWait))
          << word;
    }
  }
  // Counts the table itself, past the list's limit of ten. A failed query gives -1, which can't
  // equal an expected count.
  int64_t rows() {
    DBItem item;
    item.dbName = AssociatingWordsManager::kDBName;
    item.sqlString = "SELECT COUNT(*) AS n FROM assword";
    auto result = store->selectSynchronousDBDataWithItem(item);
    return result && result->next() ? result->intForColumn("n") : -1;
  }
};

TEST_F(WordStoreTest, AWordSearchedTwiceIsOneRowListedFirst) {
  EXPECT_EQ(recent(), std::vector<std::string>{}) << "an empty table answers an empty list";
  EXPECT_EQ(suggested("a"), std::vector<std::string>{});
  // Searching "abc" again moves its row to the front instead of adding another: three searches
  // leave two rows.
  search({"abc", "xyz", "abc"});
  EXPECT_EQ(recent(), (std::vector<std::string>{"abc", "xyz"}));
  EXPECT_EQ(rows(), 2);
}

TEST_F(WordStoreTest, TenAreListedAndTheEleventhCanStillBeSuggested) {
  std::vector<std::string> words;
  words.reserve(11);
  // Builds "worda" to "wordk", one letter apart, so a fragment such as "rda" picks out a single
  // word.
  for (int i = 0; i < 11; ++i) words.push_back("word" + std::string(1, static_cast<char>('a' + i)));
  search(words);
  const auto listed = recent();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 10u);
  EXPECT_EQ(listed->front(), "wordk");
  // Newest first, the ten places go to "wordk" down to "wordb". "worda" falls off the list but
  // stays in the table, where a suggestion still finds it.
  EXPECT_EQ(listed->back(), "wordb");
  EXPECT_EQ(suggested("rda"), std::vector<std::string>{"worda"});
}

TEST_F(WordStoreTest, SuggestionsMatchAnywhereWithoutCaseAndApostrophesRoundTrip) {
  search({"abcd", "it's", "Hello"});
  EXPECT_EQ(suggested("bc"), std::vector<std::string>{"abcd"});
  EXPECT_EQ(suggested("HEL"), std::vector<std::string>{"Hello"});
  EXPECT_EQ(suggested("'"), std::vector<std::string>{"it's"});
  // Newest first the words are "Hello", "it's" and "abcd", so index 1 holds the word with the
  // apostrophe, already turned back into its readable form.
  EXPECT_EQ(recent()->at(1), "it's");
  // The stored form, as earlier files hold it.
  DBItem item;
  item.dbName = AssociatingWordsManager::kDBName;
  // Matching on 'it%' finds the row without putting an apostrophe into the SQL text.
  item.sqlString = "SELECT word FROM assword WHERE word LIKE 'it%'";
  auto result = store->selectSynchronousDBDataWithItem(item);
  ASSERT_TRUE(result && result->next());
  // The apostrophe is stored as "SQL_SingleQuotation"; the last "s" is the word's own letter.
  // Changing this form would leave the words in existing files unreadable.
  EXPECT_EQ(result->stringForColumn("word"), "itSQL_SingleQuotations");
}

// A delete that matches no row must still call back, because a caller waiting for the completion
// would otherwise hang.
TEST_F(WordStoreTest, DeletingAnUnknownWordStillCompletes) {
  bool done = false;
  store->deleteSearchWord("never searched", [&] { done = true; });
  EXPECT_TRUE(env.loop.runUntil([&] { return done; }, kWait));
}

TEST_F(WordStoreTest, TheTableKeepsTheNewestFiveHundredWords) {
  // Rows written straight into the file: 505 old words, then one search.
  DBItem fill;
  fill.dbName = AssociatingWordsManager::kDBName;
  std::vector<DBStatement> statements;
  statements.reserve(505);
  for (int i = 0; i < 505; ++i) {
    // The timestamps run from 1000 to 1504, so "old0" is the oldest and "old504" the newest of the
    // filled rows.
    statements.emplace_back("INSERT INTO assword (word, timestamp) VALUES (?,?)",
                            std::vector<DBValue>{"old" + std::to_string(i), std::to_string(1000 + i) + ".000000"});
  }
  fill.sqlStringArray = statements;
  bool filled = false;
  // The flag takes the transaction's result, so a failed fill leaves it false and the assertion
  // below stops the test.
  store->updateDBInTransactionWithItem(fill, [&](bool ok) { filled = ok; });
  ASSERT_TRUE(env.loop.runUntil([&] { return filled; }, kWait));
  // Writing rows directly doesn't trim the table: all 505 stay until a word goes in through
  // insertSearchWord.
  ASSERT_EQ(rows(), 505);
  search({"new"});
  // 505 + 1 = 506 rows, so the six oldest, "old0" to "old5", must go. The trim may finish after
  // the new word is listed, hence the wait on the count.
  ASSERT_TRUE(env.loop.runUntil([&] { return rows() == 500; }, kWait));
  EXPECT_EQ(suggested("old5 "), std::vector<std::string>{});
  EXPECT_EQ(suggested("old504"), std::vector<std::string>{"old504"});
  // Fifteen remaining words contain "old5": "old500" to "old504" and "old50" to "old59".
  // Suggestions come newest first and stop at ten, which cuts the list after "old55".
  EXPECT_EQ(suggested("old5"), (std::vector<std::string>{"old504", "old503", "old502", "old501", "old500", "old59",
                                                         "old58", "old57", "old56", "old55"}));
  // The numbers have no leading zeros, so "old0" itself was the one word that could match this
  // fragment.
  EXPECT_EQ(suggested("old0"), std::vector<std::string>{}) << "the six oldest are gone";
}

TEST(VisitedRoomStore, KeepsTheNewestFiveHundredRooms) {
  ShellTestEnvironment env{platform::ClockMode::Real};
  auto store = HistoryManager::make();
  // Ids run from 1000 to 1501. Two over the limit means 1000 and 1001 are dropped, which makes
  // 1002 the oldest left.
  for (int i = 0; i < 502; ++i) {
    QVRoomItem room;
    room.roomId = std::to_string(1000 + i);
    room.roomName = "房间";
    ASSERT_TRUE(store->insertVisterRoomItem(room));
  }
  DBItem item;
  item.dbName = "db_vh";
  // The cast makes MIN compare the ids as numbers, whatever form the column stores them in.
  item.sqlString = "SELECT COUNT(*) AS n, MIN(CAST(hId AS INTEGER)) AS oldest FROM visiterHistory";
  auto result = store->selectSynchronousDBDataWithItem(item);
  ASSERT_TRUE(result && result->next());
  EXPECT_EQ(result->intForColumn("n"), 500);
  EXPECT_EQ(result->intForColumn("oldest"), 1002);
}

// ---- Rules ------------------------------------------------------------------------------------

TEST(SearchRules, TheKeywordIsColouredWhereverItsLettersMatchInAnyCase) {
  struct Case {
    std::string text;
    std::string keyword;
    // The start is a byte offset into the UTF-8 text, not a character index: in "直播abc" two
    // characters of three bytes each put it at 6. No value means no match, which is also the
    // answer to an empty keyword.
    std::optional<size_t> start;
  };
  const Case cases[] = {{"ABC直播间", "abc", 0},
                        {"直播abc", "ABC", 6},
                        {"ID:1001", "100", 3},
                        {"音乐厅", "abc", std::nullopt},
                        {"音乐厅", "", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.keyword);
    const auto range = SearchRules::keywordRange(c.text, c.keyword);
    ASSERT_EQ(range.has_value(), c.start.has_value());
    if (range) {
      EXPECT_EQ(range->start, *c.start);
    }
  }
  const auto line = SearchRules::highlighted("ABC直播间", "abc", 15);
  // The line is cut into the matched part and the rest. The matched run keeps the text's own
  // "ABC", although the keyword was typed as "abc".
  ASSERT_EQ(line.runs().size(), 2u);
  EXPECT_EQ(line.runs()[0].text, "ABC");
  EXPECT_EQ(line.runs()[0].color, SearchRules::kKeywordColour);
  EXPECT_EQ(line.runs()[1].color, SearchRules::kTextColour);
}

TEST(SearchRules, LengthIsCountedInUtf16UnitsAndBlanksAreTrimmed) {
  EXPECT_TRUE(SearchRules::fitsLength(std::string(20, 'a')));
  EXPECT_FALSE(SearchRules::fitsLength(std::string(21, 'a')));
  std::string twenty;
  // Twenty of these characters take 60 bytes in UTF-8 but 20 UTF-16 units, so they just fit; one
  // more letter makes 21 and is refused.
  for (int i = 0; i < 20; ++i) twenty += "中";
  EXPECT_TRUE(SearchRules::fitsLength(twenty));
  EXPECT_FALSE(SearchRules::fitsLength(twenty + "a"));
  // The three escaped bytes are U+3000, the full-width space, which is trimmed like a tab or a
  // newline. The blank inside the words stays.
  EXPECT_EQ(SearchRules::trimmed(" \t\xE3\x80\x80音乐 厅 \n"), "音乐 厅");
  EXPECT_EQ(SearchRules::trimmed("   "), "");
}

// ---- The search screen -------------------------------------------------------------------------

Json room(int id, const std::string& name) {
  // Ids and online counts are sent as strings, the form in which the rows later show them.
  return {{"room_id", std::to_string(id)}, {"room_name", name}, {"online", "12"}};
}

// Runs the real search screen and its history page over an empty store, with the service peer
// answering the room searches.
class SearchScreenTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env{platform::ClockMode::Real};
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<SearchViewController> search = SearchViewController::make();
  std::shared_ptr<QVNavigationController> navigation;

  void SetUp() override {
    window->makeKeyAndVisible();
    navigation = QVNavigationController::withRootViewController(search);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    env.loop.runUntilIdle();
    ASSERT_TRUE(search->searchHistoryViewController());
    // The first list (of an empty store) has arrived when its tip shows.
    ASSERT_TRUE(env.loop.runUntil([&] { return history().showsEmptyTip(); }, kWait));
  }
  const SearchHistoryViewController& history() { return *search->searchHistoryViewController(); }
  // Asks for the recent words again and gives the store's answer time to come (a word just
  // recorded may land after the query: callers ask again until it shows).
  const SearchHistoryViewController& relistRecentWords() {
    // An empty input makes the history page ask for the recent words, where any other text asks
    // for suggestions.
    search->searchHistoryViewController()->searchInputText("");
    env.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    return history();
  }
  // Goes through insertText, as the keyboard does, so the text is added to what the field holds
  // and the length check sees it. The field must have the focus first, since an alert may have
  // taken it away.
  void type(const std::string& text) {
    auto& field = *search->searchTextField();
    field.becomeFirstResponder();
    field.insertText(text);
  }
  void answerPages(int totalPages) {
    env.service.setHandler("/index/queryroom.do", [totalPages](const peers::HttpServicePeer::Seen& request) {
      const std::string page = request.params.count("page") ? request.params.at("page") : "1";
      Json list = Json::array();
      // The id tells the page and the row: page * 100 + i gives 100 to 119 on page 1 and 200 to
      // 219 on page 2. The name starts with the requested key, so a test can tell which search a
      // row came from.
      for (int i = 0; i < 20; ++i) list.push_back(room(std::stoi(page) * 100 + i, request.params.at("key") + "房间"));
      peers::HttpServicePeer::Reply reply;
      reply.body = peers::HttpServicePeer::envelope(
          "0", "",
          Json{{"list", list}, {"page", {{"curpage", page}, {"totalpage", std::to_string(totalPages)}}}}.dump());
      return reply;
    });
  }
  // Picks the room searches out of everything the service saw, in order of arrival, so back() is
  // the latest one.
  std::vector<peers::HttpServicePeer::Seen> searches() {
    std::vector<peers::HttpServicePeer::Seen> out;
    for (const auto& seen : env.service.requests()) {
      if (seen.path == "/index/queryroom.do") out.push_back(seen);
    }
    return out;
  }
  std::shared_ptr<CommandAlertView> openAlert() {
    for (const auto& view : window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) return alert;
    }
    return nullptr;
  }
  // Counts the alerts among the window's subviews, so an alert stacked on another would show as 2.
  int openAlerts() {
    int n = 0;
    for (const auto& view : window->subviews()) n += std::dynamic_pointer_cast<CommandAlertView>(view) ? 1 : 0;
    return n;
  }
};

TEST_F(SearchScreenTest, AFirstStartShowsTheTipAndHidesTheTitle) {
  EXPECT_TRUE(history().showsEmptyTip());
  EXPECT_TRUE(search->hisoryTitleLabel()->isHidden());
  EXPECT_FALSE(search->resultsShown());
}

TEST_F(SearchScreenTest, TheTwentyFirstCharacterAlertsOnceAndTheFieldReverts) {
  // Exactly 20 characters, the longest text accepted, so the next letter is the first one over the
  // limit.
  type("abcdefghijklmnopqrst");
  EXPECT_EQ(search->currentInputString(), "abcdefghijklmnopqrst");
  type("u");
  EXPECT_EQ(openAlerts(), 1);
  EXPECT_TRUE(search->isAlterShow());
  // The field goes back to the last accepted text rather than being emptied, and it gives up the
  // focus to the alert.
  EXPECT_EQ(search->searchTextField()->text(), "abcdefghijklmnopqrst");
  EXPECT_FALSE(search->searchTextField()->isFirstResponder());
  // This takes the focus back and goes over the limit again; the alert already on screen must keep
  // a second one from opening.
  type("v");
  EXPECT_EQ(openAlerts(), 1) << "not again while it is on screen";
  EXPECT_TRUE(searches().empty()) << "typing never searches";
}

TEST_F(SearchScreenTest, ABlankKeywordIsNeitherSentNorRecorded) {
  type("   ");
  search->textFieldShouldReturn(*search->searchTextField());
  // Gives a mistaken request or store write 500 ms to appear before its absence is checked.
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_TRUE(searches().empty());
  EXPECT_TRUE(history().localHistoryArray().empty());
  ASSERT_TRUE(search->textAlertView());
  EXPECT_FALSE(search->resultsShown());
}

TEST_F(SearchScreenTest, ANewKeywordStartsAtPageOneAndReplacesTheRows) {
  answerPages(5);
  type("Live");
  search->textFieldShouldReturn(*search->searchTextField());
  ASSERT_TRUE(env.loop.runUntil([&] { return search->rooms().size() == 20; }, kWait));
  EXPECT_TRUE(search->resultsShown());
  // Each page adds its 20 rows below the others: 20, then 40, then 60, with the page number at 3.
  for (int more = 0; more < 2; ++more) {
    const size_t shown = search->rooms().size();
    search->loadMoreData();
    ASSERT_TRUE(env.loop.runUntil([&] { return search->rooms().size() == shown + 20; }, kWait));
  }
  EXPECT_EQ(search->page(), 3);
  // setText replaces the whole keyword, where type() would have added to "Live".
  search->searchTextField()->setText("music");
  search->textFieldShouldReturn(*search->searchTextField());
  // The list must shrink from 60 rows to 20, and the first name shows that they belong to the new
  // keyword and not to what was left of the old one.
  ASSERT_TRUE(env.loop.runUntil(
      [&] { return search->rooms().size() == 20 && search->rooms()[0]->roomName == "music房间"; }, kWait));
  // The page counter stood at 3, so without a reset the new keyword would have asked for a later
  // page and missed its first rows.
  EXPECT_EQ(searches().back().params.at("page"), "1");
  // The keyword was recorded: the recent words list it first.
  ASSERT_TRUE(env.loop.runUntil(
      [&] {
        const auto& words = relistRecentWords().localHistoryArray();
        return !words.empty() && words.front() == "music";
      },
      kWait));

  // A result row colours the keyword in any case; a tap enters its room.
  auto cell = std::dynamic_pointer_cast<SearchListTableCell>(
      search->smartRefreshTableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell && cell->nameLabel());
  // The name is "music房间", so the keyword is at the very start and fills the first run.
  EXPECT_EQ(cell->nameLabel()->attributedString().runs()[0].color, SearchRules::kKeywordColour);
  EXPECT_EQ(cell->onlineInfoLabel()->text(), "12");
  std::shared_ptr<QVRoomItem> entered;
  // Takes the place of the real room screen and keeps the room it was asked to open, which tells
  // the test where the tap led.
  ScreenHooks::setLiveRoomScreenMaker([&](const std::shared_ptr<QVRoomItem>& r, const std::optional<std::string>&) {
    entered = r;
    return std::make_shared<BaseUIViewController>();
  });
  // Row 1 of page 1 has the id 1 * 100 + 1 = 101.
  search->didSelectRowAtIndexPath(*search->smartRefreshTableView(), ui::IndexPath{0, 1});
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->roomId, "101");
}

TEST_F(SearchScreenTest, PickingAWordFillsTheFieldWithoutSearching) {
  // Goes straight to the history page's own store, past the screen, so the list has to be asked
  // for again until the word shows up.
  search->searchHistoryViewController()->store()->insertSearchWord("音乐");
  ASSERT_TRUE(env.loop.runUntil([&] { return relistRecentWords().localHistoryArray().size() == 1; }, kWait));
  EXPECT_FALSE(history().showsEmptyTip());
  EXPECT_FALSE(search->hisoryTitleLabel()->isHidden());
  // Picking a word puts it in the field and gives the field the focus, so the user can still edit
  // it; no request goes out until the return key is pressed.
  search->searchHistoryViewController()->didSelectRowAtIndexPath(*history().tableView(), ui::IndexPath{0, 0});
  EXPECT_EQ(search->searchTextField()->text(), "音乐");
  EXPECT_TRUE(search->searchTextField()->isFirstResponder());
  EXPECT_TRUE(searches().empty());

  // A letter that matches nothing empties the list and hides the title, without the picture.
  search->searchHistoryViewController()->searchInputText("z");
  ASSERT_TRUE(env.loop.runUntil([&] { return history().localHistoryArray().empty(); }, kWait));
  EXPECT_TRUE(search->hisoryTitleLabel()->isHidden());
  // The tip stands for an empty store, not for an empty list: the word is still stored here, it
  // just doesn't match "z".
  EXPECT_FALSE(history().showsEmptyTip());

  // Deleting the last word shows the tip.
  search->searchHistoryViewController()->searchInputText("");
  // The deletion works on a row of the list, so the stored word has to be listed again first.
  ASSERT_TRUE(env.loop.runUntil([&] { return history().localHistoryArray().size() == 1; }, kWait));
  search->searchHistoryViewController()->commitEditingStyle(*history().tableView(),
                                                            ui::TableViewCellEditingStyle::Delete, ui::IndexPath{0, 0});
  ASSERT_TRUE(env.loop.runUntil([&] { return history().showsEmptyTip(); }, kWait));
  EXPECT_TRUE(history().localHistoryArray().empty());
}

// ---- Browsing history -----------------------------------------------------------------------------

class BrowsingHistoryTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env{platform::ClockMode::Real};
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<QVNavigationController> navigation;
  std::shared_ptr<BrowsingHistoryViewController> screen;

  // Ids count up from 2000 in order of visit, so the highest id is the newest. The fourth room has
  // an apostrophe in its name, to check that it survives being stored and read.
  void visit(int rooms) {
    auto store = HistoryManager::make();
    for (int i = 0; i < rooms; ++i) {
      QVRoomItem room;
      room.roomId = std::to_string(2000 + i);
      room.roomName = i == 3 ? "Tom's 房间" : "房间" + std::to_string(i);
      ASSERT_TRUE(store->insertVisterRoomItem(room));
    }
  }
  // Builds a new screen on every call, so opening a second time shows what the store holds and not
  // what the earlier screen kept in memory.
  void open() {
    window->makeKeyAndVisible();
    screen = BrowsingHistoryViewController::make();
    navigation = QVNavigationController::withRootViewController(screen);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    ASSERT_TRUE(env.loop.runUntil([&] { return screen->listLoaded(); }, kWait));
  }
  std::shared_ptr<CommandAlertView> openAlert() {
    for (const auto& view : window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) return alert;
    }
    return nullptr;
  }
};

TEST_F(BrowsingHistoryTest, NoVisitsShowTheTipAndAGreyClearButton) {
  open();
  EXPECT_TRUE(screen->showsEmptyTip());
  // With nothing listed there is nothing to clear, so the button is disabled along with the tip
  // being shown.
  EXPECT_FALSE(screen->cleanUpBtn()->isEnabled());
}

TEST_F(BrowsingHistoryTest, TheTwentyNewestAreListedAndATapMovesOneToTheTop) {
  visit(21);
  open();
  ASSERT_EQ(screen->historyListArray().size(), 20u);
  // Of the 21 rooms, 2000 to 2020, the newest twenty are listed from 2020 down to 2001; 2000 stays
  // in the store without being shown.
  EXPECT_EQ(screen->historyListArray().front().roomId, "2020");
  EXPECT_EQ(screen->historyListArray().back().roomId, "2001");
  EXPECT_TRUE(screen->cleanUpBtn()->isEnabled());
  EXPECT_FALSE(screen->showsEmptyTip());
  auto apostrophe = std::find_if(screen->historyListArray().begin(), screen->historyListArray().end(),
                                 [](const QVRoomItem& r) { return r.roomId == "2003"; });
  // Stops here if the room is missing, since the next line reads through the iterator.
  ASSERT_NE(apostrophe, screen->historyListArray().end());
  EXPECT_EQ(apostrophe->roomName, "Tom's 房间");

  std::shared_ptr<QVRoomItem> entered;
  ScreenHooks::setLiveRoomScreenMaker([&](const std::shared_ptr<QVRoomItem>& r, const std::optional<std::string>&) {
    entered = r;
    return std::make_shared<BaseUIViewController>();
  });
  // Row 5 counts down from 2020, which gives 2015.
  screen->didSelectRowAtIndexPath(*screen->historyTableView(), ui::IndexPath{0, 5});
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->roomId, "2015");
  // Entering a room counts as a new visit, so the row moves to the top at once and its time text
  // starts over.
  EXPECT_EQ(screen->historyListArray().front().roomId, "2015");
  auto first = std::dynamic_pointer_cast<HistoryVisiterTableCell>(
      screen->cellForRowAtIndexPath(*screen->historyTableView(), ui::IndexPath{0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->timeLabel()->text(), "刚刚更新");
  EXPECT_EQ(first->roomIdLabel()->text(), "ID:2015");
}

TEST_F(BrowsingHistoryTest, ADeletedRoomMakesWayForTheTwentyFirstNextTime) {
  visit(21);
  open();
  // Row 0 is 2020, the newest room.
  screen->commitEditingStyle(*screen->historyTableView(), ui::TableViewCellEditingStyle::Delete, ui::IndexPath{0, 0});
  // The open screen doesn't fill the gap by itself and stays at 19 rows; the room that had been
  // left out comes in at the next opening.
  ASSERT_TRUE(env.loop.runUntil([&] { return screen->historyListArray().size() == 19; }, kWait));
  open();
  ASSERT_EQ(screen->historyListArray().size(), 20u);
  // With 2020 gone, the twenty newest are 2019 down to 2000.
  EXPECT_EQ(screen->historyListArray().back().roomId, "2000");
}

TEST_F(BrowsingHistoryTest, ClearingAllAsksFirst) {
  visit(3);
  open();
  screen->clickToCleanUpHistory(*screen->cleanUpBtn());
  auto alert = openAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), BrowsingHistoryViewController::kClearAllTitle);
  // The test answers for the user by calling the screen's alert callback directly. The left button
  // cancels and leaves all 3 rooms; the right one clears the list.
  screen->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
  EXPECT_EQ(screen->historyListArray().size(), 3u);
  screen->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  EXPECT_TRUE(screen->historyListArray().empty());
  EXPECT_TRUE(screen->showsEmptyTip());
  EXPECT_FALSE(screen->cleanUpBtn()->isEnabled());
  // A new screen reads from the store, so an empty list here shows that the rows were deleted and
  // not just taken off the screen.
  open();
  EXPECT_TRUE(screen->historyListArray().empty()) << "the store was emptied too";
}

}  // namespace
