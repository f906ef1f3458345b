/*
 * Passes scripts to a chat page through the Evaluate callback, or queues them in pending_ while
 * the page is not ready and in held_ while it is pressed. pageDidFinishLoad starts poll(), which
 * replays pending_ once the page answers the ready test; allowAddNews does the same for held_ when
 * a press ends or times out. Delayed steps are named, so each kind can be cancelled alone.
 */
#include "roomchat/boards/ChatBoardFeed.h"

#include <utility>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "roomchat/boards/ChatBoardScript.h"

namespace {
constexpr char kPollName[] = "loadMemoryJsData";
constexpr char kAllowName[] = "allowAddNews";
}  // namespace

std::shared_ptr<ChatBoardFeed> ChatBoardFeed::make(std::vector<std::string> history, Evaluate evaluate, Reload reload) {
  return std::shared_ptr<ChatBoardFeed>(new ChatBoardFeed(std::move(history), std::move(evaluate), std::move(reload)));
}

ChatBoardFeed::ChatBoardFeed(std::vector<std::string> history, Evaluate evaluate, Reload reload)
    : evaluate_(std::move(evaluate)), reload_(std::move(reload)), pending_(std::move(history)) {
  // Keeps the newest end: of 250 history lines the first 50 go.
  if (pending_->size() > kMaxPending) pending_->erase(pending_->begin(), pending_->end() - kMaxPending);
}

ChatBoardFeed::~ChatBoardFeed() { platform::RunLoop::main().cancelPerforms(this); }

void ChatBoardFeed::scheduleAfter(double seconds, const char* name, void (ChatBoardFeed::*step)()) {
  platform::RunLoop::main().performAfterDelay(shared_from_this(), name, platform::seconds(seconds),
                                              [step](ChatBoardFeed& self) { (self.*step)(); });
}

bool ChatBoardFeed::run(const std::string& script) { return evaluate_(script) == "true"; }

bool ChatBoardFeed::enqueue(std::vector<std::string>& queue, std::string script) {
  queue.push_back(std::move(script));
  if (queue.size() <= kMaxPending) return false;
  // At 201 scripts the oldest goes, so the size is back at 200.
  queue.erase(queue.begin());
  return true;
}

bool ChatBoardFeed::show(const std::string& script, bool isMySelf) {
  KUV_ASSERT_MAIN_THREAD();
  if (script.empty()) return false;
  if (!loaded_) {
    if (!pending_) pending_.emplace();
    if (enqueue(*pending_, script)) pendingSkipped_ = true;
    return false;
  }
  // Own lines overtake those in held_, but before the page is ready they wait like the others.
  if (isMySelf) return run(script);
  if (!allowAddNews_) {
    if (enqueue(held_, script)) heldSkipped_ = true;
    return false;
  }
  return run(script);
}

void ChatBoardFeed::pageDidFinishLoad() {
  KUV_ASSERT_MAIN_THREAD();
  platform::RunLoop::main().cancelPerforms(this, kPollName);
  if (!pending_ || loaded_ || gaveUp_) return;
  pollingSince_ = platform::RunLoop::main().now();
  poll();
}

void ChatBoardFeed::poll() {
  if (!pending_ || loaded_) return;
  if (!run(kChatBoardReadyTest)) {
    const auto waited = platform::RunLoop::main().now() - pollingSince_.value_or(platform::RunLoop::main().now());
    if (waited < platform::seconds(kReadyGiveUpSeconds)) {
      scheduleAfter(kReadyPollSeconds, kPollName, &ChatBoardFeed::poll);
    } else if (!reloaded_) {
      // No new poll is scheduled here: the reloaded page's pageDidFinishLoad starts one with a
      // fresh 10 s, and only if that runs out too is gaveUp_ set.
      reloaded_ = true;
      platform::Log::warn("chat board: the page was not ready after %.0f s: reloading it once", kReadyGiveUpSeconds);
      if (reload_) reload_();
    } else {
      gaveUp_ = true;
      platform::Log::error("chat board: the page never became ready; its lines are not shown");
    }
    return;
  }
  loaded_ = true;
  // loaded_ is already set and the queue is moved out, so a show() called while these scripts run
  // cannot append to the vector being walked.
  const auto scripts = std::move(*pending_);
  pending_.reset();
  if (std::exchange(pendingSkipped_, false)) run(kSkippedLinesScript);
  for (const auto& script : scripts) run(script);
}

void ChatBoardFeed::touchStarted() {
  KUV_ASSERT_MAIN_THREAD();
  allowAddNews_ = false;
  // The hold belongs to this press: an earlier press's limit does not end it.
  platform::RunLoop::main().cancelPerforms(this, kAllowName);
  scheduleAfter(kTouchPauseSeconds, kAllowName, &ChatBoardFeed::allowAddNews);
}

void ChatBoardFeed::touchEnded() {
  KUV_ASSERT_MAIN_THREAD();
  allowAddNews();
}

void ChatBoardFeed::allowAddNews() {
  platform::RunLoop::main().cancelPerforms(this, kAllowName);
  allowAddNews_ = true;
  // Taken out first, so that lines held during the replay go to an empty queue.
  const auto scripts = std::move(held_);
  held_.clear();
  if (std::exchange(heldSkipped_, false)) run(kSkippedLinesScript);
  for (const auto& script : scripts) run(script);
}
