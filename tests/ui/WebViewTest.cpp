/*
 * Tests a web view from both ends: the client's side through the view, and the page's side through
 * an engine that records what it is asked and can navigate or fail on command. Reports about a
 * load the client starts come on later turns of the loop, so tests run it until idle before
 * reading the delegate's calls. A navigation by the page is put to the delegate at once, and its
 * answer is the result of the call. The fixture makes everything anew for each test except the
 * shared cookie store, which it empties afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HTTPCookieStorage.h"
#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"

namespace ui = platform::ui;

namespace {

// Writes down every delegate call; refuses the URLs it is told to.
struct RecordingDelegate : ui::WebViewDelegate {
  // One line of text for each call, in order of arrival, so a test can compare a whole sequence,
  // and a missing or extra call shows.
  std::vector<std::string> calls;
  // Matched against the whole URL, not a prefix or a host.
  std::vector<std::string> refused;
  std::function<void()> onFinish;

  bool shouldStartLoadWithRequest(ui::WebView&, const ui::URLRequest& request,
                                  ui::WebViewNavigationType type) override {
    calls.push_back("should:" + request.url + ":" + std::to_string(int(type)));
    return std::find(refused.begin(), refused.end(), request.url) == refused.end();
  }
  void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView&) override {
    // Written before the callback runs, because the callback may destroy the view and the record
    // must still be there.
    calls.push_back("finish");
    if (onFinish) onFinish();
  }
  void didFailLoadWithError(ui::WebView&, const ui::WebError& error) override {
    calls.push_back("fail:" + std::to_string(error.code));
  }
};

struct WebViewFixture : ::testing::Test {
  // Declared first, so the loop exists before the engine and view and outlives them. The engine in
  // turn must come before the view that is built on it.
  platform::TestMainLoop loop;
  std::shared_ptr<ui::RecordingWebEngine> engine = std::make_shared<ui::RecordingWebEngine>();
  std::shared_ptr<ui::WebView> view = std::make_shared<ui::WebView>(engine, ui::Rect{0, 0, 320, 400});
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  WebViewFixture() { view->setDelegate(delegate); }
  // The store is shared by the process, and cookies left in it could join the loads of a later
  // test that counts them.
  ~WebViewFixture() override { platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }
};

constexpr int kOther = int(ui::WebViewNavigationType::Other);
constexpr int kLink = int(ui::WebViewNavigationType::LinkClicked);

}  // namespace

TEST_F(WebViewFixture, LoadAsksTheDelegateAndReportsStartThenFinishOnLaterTurns) {
  view->loadRequest({"file:///pages/board.html?isPublic=1&v=2"});
  EXPECT_TRUE(delegate->calls.empty());  // never inside the client's own call
  // The engine has the load, and the view counts as loading, before the delegate has been asked.
  ASSERT_EQ(engine->loads().size(), 1u);
  EXPECT_EQ(engine->loads()[0].url, "file:///pages/board.html?isPublic=1&v=2");
  EXPECT_TRUE(view->isLoading());
  loop.runUntilIdle();
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"should:file:///pages/board.html?isPublic=1&v=2:" + std::to_string(kOther),
                                      "start", "finish"}));
  EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewFixture, ARefusedLoadIsNeitherStartedNorPutInTheHistory) {
  delegate->refused.push_back("http://a.example/blocked");
  view->loadRequest({"http://a.example/blocked"});
  loop.runUntilIdle();
  EXPECT_EQ(delegate->calls.size(), 1u);
  EXPECT_FALSE(view->isLoading());
  // Gives the view one allowed page. Had the refused address entered the history, there would now
  // be something to go back to.
  EXPECT_TRUE(engine->navigate("http://a.example/next"));
  EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebViewFixture, HtmlStringLoadsWithItsBaseUrl) {
  view->loadHTMLString("<p>hi</p>", "http://chat.example/board/");
  ASSERT_EQ(engine->loads().size(), 1u);
  EXPECT_EQ(engine->loads()[0].kind, ui::WebLoad::Kind::HTMLString);
  EXPECT_EQ(engine->loads()[0].html, "<p>hi</p>");
  EXPECT_EQ(engine->loads()[0].url, "http://chat.example/board/");
}

TEST_F(WebViewFixture, PageNavigationReachesTheDelegateRawAndARefusalKeepsThePage) {
  view->loadRequest({"http://chat.example/board.html"});
  loop.runUntilIdle();
  const std::string link = "kuvkuv://kuvkuv::3::1:abc";
  delegate->refused.push_back(link);
  // The answer comes back within the call, without a turn of the loop. The link must arrive
  // unchanged, since its text is not a usual web address and must not be tidied up.
  EXPECT_FALSE(engine->navigate(link));
  EXPECT_EQ(delegate->calls.back(), "should:" + link + ":" + std::to_string(kLink));
  EXPECT_EQ(engine->loads().size(), 1u);
  EXPECT_FALSE(view->canGoBack());
  loop.runUntilIdle();
  EXPECT_EQ(delegate->calls.back(), "should:" + link + ":" + std::to_string(kLink));  // no start, no finish
}

TEST_F(WebViewFixture, AllowedNavigationsBuildAHistoryToGoBackThrough) {
  view->loadRequest({"http://a.example/1"});
  loop.runUntilIdle();
  EXPECT_TRUE(engine->navigate("http://a.example/2"));
  EXPECT_TRUE(view->canGoBack());
  // Going back asks the engine for the earlier page again. Once that load is through, the view
  // stands at the first entry, so there is nothing further back.
  view->goBack();
  EXPECT_EQ(engine->loads().back().url, "http://a.example/1");
  loop.runUntilIdle();
  EXPECT_FALSE(view->canGoBack());
  view->reload();
  EXPECT_EQ(engine->loads().back().url, "http://a.example/1");
  EXPECT_EQ(engine->reloadCount(), 1);
  loop.runUntilIdle();
  EXPECT_EQ(delegate->calls.back(), "finish");
  // The first load and the step back asked about the same address, but under other navigation
  // types, so just the reload matches.
  EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(),
                       "should:http://a.example/1:" + std::to_string(int(ui::WebViewNavigationType::Reload))),
            1);
}

TEST_F(WebViewFixture, StopVoidsTheReportsOfTheLoadUnderWay) {
  view->loadRequest({"http://a.example/"});
  // Stopped before the loop has turned, so even the question to the delegate is dropped.
  view->stopLoading();
  loop.runUntilIdle();
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_FALSE(view->isLoading());
  // Stopped after the question: no start, no finish.
  view->loadRequest({"http://a.example/2"});
  loop.runUntilIdle();
  const auto asked = delegate->calls.size();
  view->loadRequest({"http://a.example/3"});
  // Queued behind the question, so the stop falls between it and the start report. The load of
  // page 2 left three calls, and this one may add only its question, making four.
  platform::RunLoop::main().postAsync([&] { view->stopLoading(); });
  loop.runUntilIdle();
  EXPECT_EQ(delegate->calls.size(), asked + 1) << delegate->calls.back();
  EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewFixture, AFailedLoadIsReportedOnce) {
  // Leaves the load open, so there is something to fail. The second failure finds no load under
  // way and must not reach the delegate.
  engine->setCompletesLoads(false);
  view->loadRequest({"http://a.example/"});
  loop.runUntilIdle();
  engine->failLoad({"NSURLErrorDomain", -1009, "offline"});
  engine->failLoad({"NSURLErrorDomain", -1009, "offline"});
  EXPECT_EQ(delegate->calls.back(), "fail:-1009");
  EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "fail:-1009"), 1);
}

TEST_F(WebViewFixture, ScriptsAreRecordedInOrderAndAnsweredAsSet) {
  engine->answer("javascript:checkLoaded()", "true");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("clearChat()"), "");  // unanswered
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("javascript:checkLoaded()"), "true");
  // The string form returns the same empty text for no answer and for an empty one; this form
  // tells them apart. All three calls are recorded, answered or not.
  EXPECT_FALSE(view->evaluateScript("clearChat()").ok);
  ASSERT_EQ(engine->scripts().size(), 3u);
  EXPECT_EQ(engine->scripts()[0].text, "clearChat()");
  EXPECT_EQ(engine->scripts()[1].text, "javascript:checkLoaded()");
}

// A long run keeps only the newest scripts: never fewer than asked for, never twice as many.
TEST_F(WebViewFixture, AKeptCountBoundsTheRecordedScripts) {
  engine->setScriptsKept(50);
  // Echoes the script, so each result shows that the right one was answered even while old ones
  // are being dropped.
  engine->setAnswerer([](const ui::RecordingWebEngine::Script& s) -> std::optional<ui::ScriptResult> {
    return ui::ScriptResult{true, s.text, {}};
  });
  for (int i = 1; i <= 1000; ++i) {
    const std::string script = "line(" + std::to_string(i) + ")";
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(script), script);
    ASSERT_GE(engine->scripts().size(), static_cast<size_t>(std::min(i, 50)));
    ASSERT_LE(engine->scripts().size(), 100u);
    EXPECT_EQ(engine->scripts().back().text, script);
  }
  // Count from the end, since the number kept may be anything from 50 to 100. The last 50 of 1000
  // start at 951.
  EXPECT_EQ(engine->scripts()[engine->scripts().size() - 50].text, "line(951)");
}

TEST_F(WebViewFixture, FunctionCallsKeepTheirArgumentsAsValues) {
  engine->setAnswerer([](const ui::RecordingWebEngine::Script& s) -> std::optional<ui::ScriptResult> {
    // No value means unanswered, so a call that arrived as plain text or lost an argument would
    // fail the check on the result.
    if (!s.isCall || s.args.size() != 2) return std::nullopt;
    return ui::ScriptResult{true, std::get<std::string>(s.args[0].value), {}};
  });
  // Pasted into the script's source, this text would end its string literal and change the code.
  // It must come through as a plain value, down to the last character.
  const std::string hostile = "\"); alert(1); //\u2028";
  auto result = view->callScriptFunction("return showMessage(text, id);", {{"text", hostile}, {"id", int64_t{42}}});
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.text, hostile);
  ASSERT_EQ(engine->scripts().size(), 1u);
  EXPECT_EQ(engine->scripts()[0].text, "return showMessage(text, id);");
  // The number must keep its integer type: reading it as another type than the one stored would
  // throw.
  EXPECT_EQ(std::get<int64_t>(engine->scripts()[0].args[1].value), 42);
}

TEST_F(WebViewFixture, LoadsCarryTheSharedStoresCookiesForTheirDomainOnly) {
  auto& store = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
  store.setCookie({"sid", "s1", ".chat.example", "/", 0});
  store.setCookie({"other", "o1", "elsewhere.example", "/", 0});
  view->loadRequest({"http://www.chat.example/board.html?x=1"});
  ASSERT_EQ(engine->loads().size(), 1u);
  // The leading dot lets the first cookie match the www host below its domain; the other domain's
  // cookie must stay out.
  ASSERT_EQ(engine->loads()[0].cookies.size(), 1u);
  EXPECT_EQ(engine->loads()[0].cookies[0].name, "sid");
}

TEST_F(WebViewFixture, DataDetectorsReachTheEngine) {
  view->setDataDetectorTypes(ui::DataDetectorTypeNone);
  EXPECT_EQ(engine->dataDetectorTypes(), unsigned(ui::DataDetectorTypeNone));
  view->setDataDetectorTypes(ui::DataDetectorTypeLink | ui::DataDetectorTypePhoneNumber);
  EXPECT_EQ(engine->dataDetectorTypes(), unsigned(ui::DataDetectorTypeLink | ui::DataDetectorTypePhoneNumber));
}

TEST_F(WebViewFixture, ADelegateThatDropsTheViewWhileTold) {
  // The fixture holds the view's last strong reference, so this destroys the view in the middle of
  // its own report.
  delegate->onFinish = [this] { view.reset(); };
  view->loadRequest({"http://a.example/"});
  loop.runUntilIdle();
  EXPECT_EQ(view, nullptr);  // the engine keeps no view alive, and reports nothing more
  EXPECT_EQ(delegate->calls.back(), "finish");
  EXPECT_TRUE(engine->navigate("http://a.example/2"));  // the engine outlives its view: no client, no call
}

TEST_F(WebViewFixture, WithoutADelegateEveryNavigationIsAllowed) {
  delegate.reset();
  // Nothing was loaded first, so a page can navigate in a view that has no history yet.
  EXPECT_TRUE(engine->navigate("kuvkuv://kuvkuv::3::1:abc"));
}

TEST(WebEngineFactory, NewViewsTakeTheInstalledEngine) {
  platform::TestMainLoop loop;
  auto made = std::make_shared<ui::RecordingWebEngine>();
  // The factory is set for the whole process and is consulted when a view is made. Clearing it
  // brings back the default engine, so that later views don't all share this one.
  ui::setWebEngineFactory([made] { return made; });
  auto view = std::make_shared<ui::WebView>();
  EXPECT_EQ(&view->engine(), made.get());
  ui::setWebEngineFactory(nullptr);
  auto plain = std::make_shared<ui::WebView>();
  EXPECT_NE(&plain->engine(), made.get());
}
