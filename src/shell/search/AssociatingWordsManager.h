#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/DBCenter.h"

// The store of searched words: the file "db_aw" with one table, "assword" (word, time of the
// last search as seconds since 1970 with six decimals). A word is kept once; the newest 500 are
// kept. Apostrophes are stored as "SQL_SingleQuotation" (the stored files' form) and come back
// as apostrophes. Every value is bound.
//
// Threads: called on the main thread; the statements run on the global queue under the store's
// lock and every completion arrives on the main thread with its own request's answer.
class AssociatingWordsManager : public DBCenter {
 public:
  // Nothing when the store cannot be opened; an empty list for an empty table.
  using WordsCompletion = std::function<void(std::optional<std::vector<std::string>>)>;

  static constexpr char kDBName[] = "db_aw";
  static constexpr char kQuoteStandIn[] = "SQL_SingleQuotation";
  static constexpr int kListed = 10;
  // The table keeps this many of the newest words.
  static constexpr int kKept = 500;

  // Opens the store and creates the table when missing. Each owner makes its own.
  static std::shared_ptr<AssociatingWordsManager> make();
  ~AssociatingWordsManager() override;

  bool openDB();
  // The ten most recent words, newest first.
  void localSearchHistoryList(WordsCompletion completed);
  // Up to ten stored words containing `fragment` (SQL LIKE: ASCII letters match in any case, "%"
  // and "_" act as wildcards), newest first.
  void localAssociatingSearchWithString(const std::string& fragment, WordsCompletion completed);
  // Records a search of `word` now: its rows are deleted, then it is inserted, then the table is
  // cut to the newest kKept words.
  void insertSearchWord(const std::string& word);
  // Deletes the word's rows; `completed` runs whatever the outcome (at once when the store
  // cannot be opened).
  void deleteSearchWord(const std::string& word, std::function<void()> completed);
  void deleteAllLocalSearchHistory();

  // The words of a query's rows, in their shown form.
  static std::vector<std::string> parsingSelectedResult(DBResultSet& result);

  // The stored form of a word and back.
  static std::string storedForm(const std::string& word);
  static std::string wordOf(const std::string& stored);

 private:
  void selectWords(DBStatement statement, WordsCompletion completed);
};
