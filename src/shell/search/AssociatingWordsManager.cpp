/*
 * Keeps the searched words in a small database and answers the history and suggestion lists from
 * it. Both lists go through selectWords, and words are converted to their stored form on the way
 * in and back on the way out. Recording a word chains two steps, a deletion and then a transaction
 * that inserts and trims, so a repeated word moves to the top instead of appearing twice. The
 * public operations try to open the store first and give up if that fails.
 */
#include "shell/search/AssociatingWordsManager.h"

#include "dataservice/DBResultSet.h"

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text is found at every position, so the loop would not end.
  if (from.empty()) return text;
  // The search goes on after the inserted text, so a replacement is not itself searched again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::shared_ptr<AssociatingWordsManager> AssociatingWordsManager::make() {
  auto store = std::make_shared<AssociatingWordsManager>();
  if (store->openDB()) {
    store->createTableWithSQLStr("CREATE TABLE IF NOT EXISTS assword(word text NOT NULL,timestamp timestamp NOT NULL)");
  }
  return store;
}

AssociatingWordsManager::~AssociatingWordsManager() { closeDB(); }

bool AssociatingWordsManager::openDB() {
  if (isOpen()) return true;
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

std::string AssociatingWordsManager::storedForm(const std::string& word) {
  return replaceAll(word, "'", kQuoteStandIn);
}

std::string AssociatingWordsManager::wordOf(const std::string& stored) {
  return replaceAll(stored, kQuoteStandIn, "'");
}

std::vector<std::string> AssociatingWordsManager::parsingSelectedResult(DBResultSet& result) {
  std::vector<std::string> words;
  while (result.next()) words.emplace_back(wordOf(result.stringForColumn("word").value_or("")));
  return words;
}

void AssociatingWordsManager::selectWords(DBStatement statement, WordsCompletion completed) {
  if (!openDB()) {
    if (completed) completed(std::nullopt);
    return;
  }
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = std::move(statement);
  asynchronousSelectDBDataWithItem<std::string>(
      item, &AssociatingWordsManager::parsingSelectedResult,
      [completed = std::move(completed)](std::optional<std::vector<std::string>> words) {
        // A query that yields no list is passed on as an empty one, so nullopt tells the caller
        // only that the store could not be opened.
        if (completed) completed(std::move(words).value_or(std::vector<std::string>()));
      });
}

void AssociatingWordsManager::localSearchHistoryList(WordsCompletion completed) {
  selectWords("SELECT * FROM assword ORDER BY timestamp DESC LIMIT 10", std::move(completed));
}

void AssociatingWordsManager::localAssociatingSearchWithString(const std::string& fragment, WordsCompletion completed) {
  // The fragment is converted as well, or one with an apostrophe would not match the stored words.
  selectWords(DBStatement("SELECT DISTINCT word, timestamp FROM assword WHERE word LIKE ? ORDER BY timestamp DESC "
                          "LIMIT 10",
                          {"%" + storedForm(fragment) + "%"}),
              std::move(completed));
}

void AssociatingWordsManager::insertSearchWord(const std::string& word) {
  if (!openDB()) return;
  const std::string stored = storedForm(word);
  // Weak, so a pending deletion does not keep the store alive through this callback; if the store
  // is gone by then, the word is not inserted.
  const std::weak_ptr<AssociatingWordsManager> weak =
      std::static_pointer_cast<AssociatingWordsManager>(shared_from_this());
  // The deletion finishes before the insertion starts.
  deleteSearchWord(stored, [weak, stored] {
    const auto self = weak.lock();
    if (!self || !self->openDB()) return;
    DBItem item;
    item.dbName = kDBName;
    // One transaction for both statements, with the insertion first so that the new word counts
    // towards the limit: with 500 rows kept, the 501st pushes out the oldest.
    item.sqlStringArray = std::vector<DBStatement>{
        DBStatement("INSERT INTO assword (word, timestamp) VALUES (?,?)", {stored, timestampText()}),
        DBStatement("DELETE FROM assword WHERE rowid NOT IN (SELECT rowid FROM assword ORDER BY timestamp DESC "
                    "LIMIT ?)",
                    {int64_t{kKept}})};
    self->updateDBInTransactionWithItem(item, [](bool) {});
  });
}

void AssociatingWordsManager::deleteSearchWord(const std::string& word, std::function<void()> completed) {
  if (!openDB()) {
    // Still called on failure, because insertSearchWord waits for it to go on.
    if (completed) completed();
    return;
  }
  DBItem item;
  item.dbName = kDBName;
  // insertSearchWord passes a word already in stored form, others may pass the shown form; both
  // give the same key here.
  item.sqlString = DBStatement("DELETE FROM assword WHERE word = ?", {storedForm(word)});
  updateDBWithItem(item, [completed = std::move(completed)](bool) {
    if (completed) completed();
  });
}

void AssociatingWordsManager::deleteAllLocalSearchHistory() {
  if (!openDB()) return;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = "DELETE FROM assword";
  updateDBWithItem(item, [](bool) {});
}
