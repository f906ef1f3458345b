#include "platform/ui/RecordingWebEngine.h"

#include "platform/RunLoop.h"

namespace platform::ui {

void RecordingWebEngine::load(const WebLoad& load) {
  loads_.push_back(load);
  request(load, WebViewNavigationType::Other, HistoryStep::Push);
}

void RecordingWebEngine::reload() {
  ++reloads_;
  if (history_.empty()) return;
  loads_.push_back(history_.back());
  request(history_.back(), WebViewNavigationType::Reload, HistoryStep::Stay);
}

void RecordingWebEngine::goBack() {
  if (!canGoBack()) return;
  const WebLoad previous = history_[history_.size() - 2];
  loads_.push_back(previous);
  request(previous, WebViewNavigationType::BackForward, HistoryStep::Back);
}

// The page's own navigation: the engine is on its own turn, so the client is asked now.
bool RecordingWebEngine::navigate(const std::string& url, WebViewNavigationType type) {
  if (client_ && !client_->engineShouldNavigate(URLRequest{url}, type)) return false;
  WebLoad load;
  load.url = url;
  loads_.push_back(load);
  history_.push_back(load);
  ++generation_;
  loading_ = true;
  reportStartOnLaterTurn(generation_);
  return true;
}

void RecordingWebEngine::stopLoading() {
  ++stops_;
  ++generation_;
  loading_ = false;
}

// A load the client asked for: the client is asked about it on a later turn of the run loop, as a
// real engine asks, then told start and finish on the turns after. A stop or a newer request in
// between voids it.
void RecordingWebEngine::request(const WebLoad& load, WebViewNavigationType type, HistoryStep step) {
  const unsigned generation = ++generation_;
  loading_ = true;
  std::weak_ptr<RecordingWebEngine> weak = weak_from_this();
  platform::RunLoop::main().postAsync([weak, generation, load, type, step] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    if (self->client_ && !self->client_->engineShouldNavigate(URLRequest{load.url}, type)) {
      if (self->generation_ == generation) self->loading_ = false;
      return;
    }
    if (self->generation_ != generation) return;  // the client started something else meanwhile
    if (step == HistoryStep::Push) self->history_.push_back(load);
    if (step == HistoryStep::Back && self->history_.size() > 1) self->history_.pop_back();
    self->reportStartOnLaterTurn(generation);
  });
}

void RecordingWebEngine::reportStartOnLaterTurn(unsigned generation) {
  std::weak_ptr<RecordingWebEngine> weak = weak_from_this();
  platform::RunLoop::main().postAsync([weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    if (self->client_) self->client_->engineDidStartLoad();
    if (self->generation_ != generation || !self->completesLoads_) return;
    platform::RunLoop::main().postAsync([weak, generation] {
      auto again = weak.lock();
      if (again && again->generation_ == generation) again->reportFinish();
    });
  });
}

void RecordingWebEngine::reportFinish() {
  loading_ = false;
  if (client_) client_->engineDidFinishLoad();
}

void RecordingWebEngine::finishLoad() {
  if (!loading_) return;
  ++generation_;
  reportFinish();
}

void RecordingWebEngine::failLoad(const WebError& error) {
  if (!loading_) return;
  ++generation_;
  loading_ = false;
  if (client_) client_->engineDidFailLoad(error);
}

void RecordingWebEngine::answer(const std::string& script, std::string text) { answers_[script] = std::move(text); }

ScriptResult RecordingWebEngine::evaluate(std::string_view script, Duration /*timeout*/) {
  return run(Script{std::string(script), {}, false});
}

ScriptResult RecordingWebEngine::callFunction(std::string_view body, const ScriptArguments& args,
                                              Duration /*timeout*/) {
  return run(Script{std::string(body), args, true});
}

ScriptResult RecordingWebEngine::run(const Script& script) {
  // Dropped in halves, so a long run does not shift the whole record for every script.
  if (scriptsKept_ > 0 && scripts_.size() >= 2 * scriptsKept_) {
    scripts_.erase(scripts_.begin(), scripts_.end() - static_cast<std::ptrdiff_t>(scriptsKept_ - 1));
  }
  scripts_.push_back(script);
  if (auto it = answers_.find(script.text); it != answers_.end()) return ScriptResult{true, it->second, {}};
  if (answerer_) {
    if (auto result = answerer_(script)) return *result;
  }
  return ScriptResult{false, {}, "no answer"};
}

}  // namespace platform::ui
