#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/WebEngine.h"

namespace platform::ui {

// The engine of unit tests and of the headless client: it draws nothing and runs no script. It
// records every load and every script in order, answers scripts as the test says, and raises
// navigations the test asks for, through the same client calls a real engine makes:
//
// - load(), reload(), goBack(): recorded at once (loads()); on a later turn of the run loop the
//   client is asked (type Other, Reload, BackForward) and, when it allows, the history moves and
//   start and then finish are reported on the turns after (only start, with
//   setCompletesLoads(false), until finishLoad() or failLoad()). A stop or a newer load voids
//   what is still to come.
// - navigate(url, type): a navigation the page makes (a link, a script, a frame); the client is
//   asked at once (this is the engine's own turn) and, when it allows, the page loads as above.
//
// Main thread only.
class RecordingWebEngine : public WebEngine, public std::enable_shared_from_this<RecordingWebEngine> {
 public:
  // One script as the engine saw it: a plain script (`args` empty, `isCall` false) or a function
  // body with its arguments.
  struct Script {
    std::string text;
    ScriptArguments args;
    bool isCall = false;
  };
  using Answerer = std::function<std::optional<ScriptResult>(const Script&)>;

  void setClient(WebEngineClient* client) override { client_ = client; }
  void load(const WebLoad& load) override;
  void reload() override;
  void stopLoading() override;
  bool isLoading() const override { return loading_; }
  bool canGoBack() const override { return history_.size() > 1; }
  void goBack() override;
  ScriptResult evaluate(std::string_view script, Duration timeout) override;
  ScriptResult callFunction(std::string_view body, const ScriptArguments& args, Duration timeout) override;
  void setDataDetectorTypes(unsigned types) override { dataDetectorTypes_ = types; }

  // ---- For tests ----------------------------------------------------------------------------
  // Answers `text` to exactly this script (plain or function body).
  void answer(const std::string& script, std::string text);
  // Asked for every script the table does not answer; without one such scripts fail ("no answer").
  void setAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }
  // Raises a navigation of the page; answers whether the client allowed it.
  bool navigate(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
  void setCompletesLoads(bool completes) { completesLoads_ = completes; }
  void finishLoad();
  void failLoad(const WebError& error);

  const std::vector<WebLoad>& loads() const { return loads_; }
  const std::vector<Script>& scripts() const { return scripts_; }
  // Keeps at least the newest `count` scripts and at most twice as many (0: every script, the
  // default for tests); a long headless run must not keep every chat line it ever showed.
  void setScriptsKept(size_t count) { scriptsKept_ = count; }
  unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
  int reloadCount() const { return reloads_; }
  int stopCount() const { return stops_; }

 private:
  enum class HistoryStep { Push, Stay, Back };
  void request(const WebLoad& load, WebViewNavigationType type, HistoryStep step);
  void reportStartOnLaterTurn(unsigned generation);
  void reportFinish();
  ScriptResult run(const Script& script);

  WebEngineClient* client_ = nullptr;
  std::vector<WebLoad> loads_;
  std::vector<WebLoad> history_;
  std::vector<Script> scripts_;
  size_t scriptsKept_ = 0;
  std::map<std::string, std::string> answers_;
  Answerer answerer_;
  bool completesLoads_ = true;
  bool loading_ = false;
  unsigned generation_ = 0;  // a stop or a newer load voids the reports of an older one
  unsigned dataDetectorTypes_ = DataDetectorTypeNone;
  int reloads_ = 0;
  int stops_ = 0;
};

}  // namespace platform::ui
