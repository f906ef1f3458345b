#include "platform/ui/RecordingWebEngine.h"

#include "platform/RunLoop.h"

namespace platform::ui {

void RecordingWebEngine::load(const WebLoad& load) {
  if (client_ && !client_->engineShouldNavigate(URLRequest{load.url}, WebViewNavigationType::Other)) return;
  history_.push_back(load);
  begin(load);
}

bool RecordingWebEngine::navigate(const std::string& url, WebViewNavigationType type) {
  if (client_ && !client_->engineShouldNavigate(URLRequest{url}, type)) return false;
  WebLoad load;
  load.url = url;
  history_.push_back(load);
  begin(load);
  return true;
}

void RecordingWebEngine::reload() {
  ++reloads_;
  if (history_.empty()) return;
  if (client_ && !client_->engineShouldNavigate(URLRequest{history_.back().url}, WebViewNavigationType::Reload)) return;
  begin(history_.back());
}

void RecordingWebEngine::goBack() {
  if (!canGoBack()) return;
  const WebLoad previous = history_[history_.size() - 2];
  if (client_ && !client_->engineShouldNavigate(URLRequest{previous.url}, WebViewNavigationType::BackForward)) return;
  history_.pop_back();
  begin(previous);
}

void RecordingWebEngine::stopLoading() {
  ++stops_;
  ++generation_;
  loading_ = false;
}

void RecordingWebEngine::begin(const WebLoad& load) {
  loads_.push_back(load);
  ++generation_;
  loading_ = true;
  post(&RecordingWebEngine::reportStart);
  if (completesLoads_) post(&RecordingWebEngine::reportFinish);
}

// Reports reach the client on a later turn of the run loop, as a real engine's do; a stop or
// a newer load in between voids them.
void RecordingWebEngine::post(void (RecordingWebEngine::*report)()) {
  std::weak_ptr<RecordingWebEngine> weak = weak_from_this();
  const unsigned generation = generation_;
  platform::RunLoop::main().postAsync([weak, generation, report] {
    auto self = weak.lock();
    if (self && self->generation_ == generation) ((*self).*report)();
  });
}

void RecordingWebEngine::reportStart() {
  if (client_) client_->engineDidStartLoad();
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

ScriptResult RecordingWebEngine::callFunction(std::string_view body, const ScriptArguments& args, Duration /*timeout*/) {
  return run(Script{std::string(body), args, true});
}

ScriptResult RecordingWebEngine::run(Script script) {
  scripts_.push_back(script);
  if (auto it = answers_.find(script.text); it != answers_.end()) return ScriptResult{true, it->second, {}};
  if (answerer_) {
    if (auto result = answerer_(script)) return *result;
  }
  return ScriptResult{false, {}, "no answer"};
}

}  // namespace platform::ui
