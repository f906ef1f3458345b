#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

// The order in which one chat board's scripts reach its page. Before the page answers its ready
// test, scripts wait (the room's history first, then what came since; the newest 200 are kept);
// once a finished load is followed by "true", they run in that order and every later script runs
// as it comes. While the page is pressed, other users' lines are held (the newest 200) so lines
// do not move under the finger; the user's own lines run at once. The hold lasts as long as the
// press: its end runs the held lines in order and lines flow again at once; a press whose end
// never comes is let go after 3 s. Where lines were dropped from a full queue, the page shows
// "…" before the lines kept. The ready poll (every 0.1 s) gives up after 10 s with one reload of
// the page, then for good.
//
// Main thread only; the steps are delayed calls of the main run loop (virtual time in tests).
class ChatBoardFeed : public std::enable_shared_from_this<ChatBoardFeed> {
 public:
  static constexpr double kReadyPollSeconds = 0.1;
  static constexpr double kReadyGiveUpSeconds = 10.0;
  // The longest a press holds the board when its end does not arrive.
  static constexpr double kTouchPauseSeconds = 3.0;
  // Scripts kept while the page is not ready, and while it is pressed: a board in a busy room
  // must not grow.
  static constexpr size_t kMaxPending = 200;
  // The line shown where queued lines were dropped.
  static constexpr char kSkippedLinesScript[] = "javascript:sysMessage('…')";

  // Runs a script in the page and answers the page's answer ("true" when a line was shown).
  using Evaluate = std::function<std::string(const std::string& script)>;
  using Reload = std::function<void()>;

  static std::shared_ptr<ChatBoardFeed> make(std::vector<std::string> history, Evaluate evaluate, Reload reload);
  ~ChatBoardFeed();
  ChatBoardFeed(const ChatBoardFeed&) = delete;
  ChatBoardFeed& operator=(const ChatBoardFeed&) = delete;

  // One event's script; true only when it ran here at once and the page answered "true".
  bool show(const std::string& script, bool isMySelf);
  // The page finished loading: the ready poll starts (once the page was ready, nothing more).
  void pageDidFinishLoad();
  void touchStarted();
  void touchEnded();

  [[nodiscard]] bool isLoaded() const { return loaded_; }
  [[nodiscard]] bool isPaused() const { return !allowAddNews_; }
  [[nodiscard]] size_t pendingCount() const { return pending_ ? pending_->size() : 0; }
  [[nodiscard]] size_t heldCount() const { return held_.size(); }

 private:
  ChatBoardFeed(std::vector<std::string> history, Evaluate evaluate, Reload reload);
  void poll();
  // The press is over: held lines run in order and new ones flow again.
  void allowAddNews();
  bool run(const std::string& script);
  // Appends to a bounded queue; true when the oldest script had to go.
  static bool enqueue(std::vector<std::string>& queue, std::string script);
  void scheduleAfter(double seconds, const char* name, void (ChatBoardFeed::*step)());

  Evaluate evaluate_;
  Reload reload_;
  // Scripts waiting for the page; none once they were replayed.
  std::optional<std::vector<std::string>> pending_;
  bool loaded_ = false;
  // Lines were dropped from the queue while the page was not ready.
  bool pendingSkipped_ = false;
  std::vector<std::string> held_;
  bool heldSkipped_ = false;
  bool allowAddNews_ = true;
  // When the current run of ready polls began, and whether the page was reloaded for it.
  std::optional<platform::TimePoint> pollingSince_;
  bool reloaded_ = false;
  bool gaveUp_ = false;
};
