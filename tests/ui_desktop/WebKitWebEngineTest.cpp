/*
 * Drives a real WebView backed by the WebKit engine and checks what reaches the delegate, the page
 * and the caller. Loads complete asynchronously, so a test starts one, pumps the run loop until
 * the delegate has counted a finish, and only then runs scripts against the page. Script calls
 * return their result directly, without a delegate callback. The delegate is the shared record of
 * a test: it logs navigation requests, decides whether they proceed, and counts finishes and
 * failures. Cookies live in a process-wide store, so they are cleared after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/HTTPCookieStorage.h"
#include "platform/RunLoop.h"
#include "platform/ui/ScriptLiteral.h"
#include "platform/ui/WebView.h"
#include "platform/ui/desktop/WebKitWebEngine.h"
#include "support/TestSupport.h"
#include "ui_desktop/DesktopTestEnvironment.h"

namespace ui = platform::ui;

namespace {

struct Delegate : ui::WebViewDelegate {
  // Grows in step with types: both get one entry per request, so the same index, front or back in
  // the two lists describes one navigation.
  std::vector<std::string> requests;
  std::vector<ui::WebViewNavigationType> types;
  int finished = 0;
  int failed = 0;

  bool shouldStartLoadWithRequest(ui::WebView&, const ui::URLRequest& request,
                                  ui::WebViewNavigationType type) override {
    requests.push_back(request.url);
    types.push_back(type);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; a
    // URL with the scheme text further along is still allowed to load.
    return request.url.rfind("kuvkuv:", 0) != 0;  // in-app links are handled, never loaded
  }
  void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
  void didFailLoadWithError(ui::WebView&, const ui::WebError&) override { ++failed; }
};

const char* kBoardPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>board</title>
<script>
function checkLoaded() { return true; }
</script></head>
<body><a id="user" href="kuvkuv://kuvkuv::3::1:abc">someone</a></body></html>)";

struct WebKitFixture : ::testing::Test {
  // Declared first and therefore destroyed last, after the view and the engine.
  DesktopTestEnvironment env;
  testsupport::TempDir dir;
  std::shared_ptr<ui::desktop::WebKitWebEngine> engine;
  std::shared_ptr<ui::WebView> view;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();

  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null view;
    // TearDown still runs.
    ASSERT_TRUE(env.hasDisplay) << "needs a display: run under xvfb-run";
    engine = ui::desktop::WebKitWebEngine::make();
    view = std::make_shared<ui::WebView>(engine, ui::Rect{0, 0, 320, 400});
    view->setDelegate(delegate);
  }
  void TearDown() override { platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }

  std::string writePage(const std::string& html) {
    // The name is fixed, so a second call in the same test overwrites the first page.
    const auto path = dir.path() / "board.html";
    // The temporary stream closes at the end of this statement, so the whole page is on disk
    // before its URL is handed out.
    std::ofstream(path) << html;
    return "file://" + path.string();
  }
  // The count is the total since the fixture was built, not since the last load: a test that loads
  // a second page has to pass 2, or the wait ends at once on the first finish. Returns the loop's
  // verdict, so callers assert on it.
  bool waitForFinish(int count = 1) {
    return env.loop.runUntil([&] { return delegate->finished >= count; }, kPageWait);
  }
};

// Code points of a UTF-32 text as the page lists them ("104,105").
std::string codePoints(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (!out.empty()) out += ",";
    out += std::to_string(unsigned(c));
  }
  return out;
}

// Encodes by size of code point: U+0085 becomes C2 85, U+4E2D becomes E4 B8 AD and U+1F600 becomes
// F0 9F 98 80. NUL becomes one zero byte, which std::string keeps as part of its length.
std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    } else {
      out += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
              char(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}

}  // namespace

TEST_F(WebKitFixture, LoadsALocalPageWithAQueryStringAndAnswersScripts) {
  const std::string url = writePage(kBoardPage) + "?isPublic=1&name=a%20b";
  view->loadRequest({url});
  ASSERT_TRUE(waitForFinish());
  ASSERT_FALSE(delegate->requests.empty());
  EXPECT_EQ(delegate->requests.front(), url);
  EXPECT_EQ(delegate->types.front(), ui::WebViewNavigationType::Other);
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.search"), "?isPublic=1&name=a%20b");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("javascript:checkLoaded()"), "true");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("6 * 7"), "42");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("undefined"), "");
  const ui::ScriptResult thrown = view->evaluateScript("throw new Error('boom')");
  EXPECT_FALSE(thrown.ok);
  EXPECT_NE(thrown.error.find("boom"), std::string::npos) << thrown.error;
  EXPECT_EQ(delegate->failed, 0);
}

TEST_F(WebKitFixture, AnAnchorClickOnAnInAppLinkReachesTheDelegateRawAndThePageStays) {
  view->loadRequest({writePage(kBoardPage)});
  ASSERT_TRUE(waitForFinish());
  // The page load itself has already been recorded, so the click is detected as growth beyond this
  // count.
  const std::size_t asked = delegate->requests.size();
  view->stringByEvaluatingJavaScriptFromString("document.getElementById('user').click()");
  ASSERT_TRUE(env.loop.runUntil([&] { return delegate->requests.size() > asked; }, kPageWait));
  EXPECT_EQ(delegate->requests.back(), "kuvkuv://kuvkuv::3::1:abc");
  EXPECT_EQ(delegate->types.back(), ui::WebViewNavigationType::LinkClicked);
  // Refused: the board is still loaded and answers.
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "board");
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("javascript:checkLoaded()"), "true");
  EXPECT_EQ(delegate->failed, 0);
  // The refused link must leave no history entry behind.
  EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebKitFixture, ThePageSeesTheSharedStoresCookiesForItsDomain) {
  auto& store = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
  store.setCookie({"sid", "s3cr3t", "kuv.test", "/", 0});
  store.setCookie({"elsewhere", "x", "other.test", "/", 0});
  // The second argument gives the inline page its address, which decides the cookies it may see.
  view->loadHTMLString("<html><body>cookies</body></html>", "http://www.kuv.test/board/");
  ASSERT_TRUE(waitForFinish());
  const std::string cookies = view->stringByEvaluatingJavaScriptFromString("document.cookie");
  EXPECT_NE(cookies.find("sid=s3cr3t"), std::string::npos) << cookies;
  EXPECT_EQ(cookies.find("elsewhere"), std::string::npos) << cookies;
}

// Every hostile text survives both ways into the page: as a literal built by the kit and as an
// argument passed by value.
TEST_F(WebKitFixture, HostileTextsRoundTripThroughThePage) {
  view->loadHTMLString("<html><body></body></html>", "http://kuv.test/");
  ASSERT_TRUE(waitForFinish());
  std::u32string controls;
  // Starts with NUL, so the texts also cover a string that C-style handling would cut to nothing.
  for (char32_t c = 0; c < 0x20; ++c) controls.push_back(c);
  const std::vector<std::u32string> texts = {
      U"plain",
      U"it's \"quoted\"",
      U"back\\slash\\",
      U"line\nfeed\rreturn",
      controls,
      U"\u2028separator\u2029",
      U"\u0085\u007f\u009f",
      U"</script><script>alert(1)</script>",
      U"'); alert(1); ('",
      U"\"; alert(1); \"",
      U"${alert(1)}`",
      U"中文 😀 表情",
      U"\\u0041 not an escape",
  };
  for (const auto& text : texts) {
    const std::string expected = codePoints(text);
    const std::string literal = ui::quotedScriptString(utf8(text));
    // Array.from walks a string by code point, not by UTF-16 unit, so U+1F600 is listed as 128512
    // rather than as two surrogates, matching codePoints. Comparing numbers also keeps control
    // characters out of the returned text.
    EXPECT_EQ(
        view->stringByEvaluatingJavaScriptFromString("Array.from(" + literal + ", c => c.codePointAt(0)).join(',')"),
        expected)
        << literal;
    const ui::ScriptResult passed =
        view->callScriptFunction("return Array.from(s, c => c.codePointAt(0)).join(',');", {{"s", utf8(text)}});
    EXPECT_TRUE(passed.ok) << passed.error;
    // A value cannot hold NUL (GVariant): it arrives as U+FFFD, everything else as it was.
    std::u32string mended = text;
    std::replace(mended.begin(), mended.end(), U'\0', U'\uFFFD');
    EXPECT_EQ(passed.text, codePoints(mended));
  }
  // Adding 1 tells a number from a string: had id arrived as text, the result would be 12345671
  // instead of 1234568.
  const ui::ScriptResult numbers = view->callScriptFunction("return [typeof id, id + 1, ratio].join('|');",
                                                            {{"id", int64_t{1234567}}, {"ratio", 0.5}});
  EXPECT_EQ(numbers.text, "number|1234568|0.5") << numbers.error;
}

TEST_F(WebKitFixture, AScriptThatNeverAnswersTimesOutWithoutRunningTheClientsQueuedWork) {
  view->loadHTMLString("<html><body></body></html>", "http://kuv.test/");
  ASSERT_TRUE(waitForFinish());
  bool queuedRan = false;
  // Queued before the script call, so it is already pending throughout the wait; running it there
  // would let client code re-enter in the middle of a synchronous call.
  platform::RunLoop::main().postAsync([&] { queuedRan = true; });
  // The promise never settles, so the 300 ms limit is what ends the call.
  const ui::ScriptResult result =
      view->callScriptFunction("return new Promise(() => {});", {}, std::chrono::milliseconds(300));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "time-out");
  EXPECT_FALSE(queuedRan);
  // The work was held back, not dropped: it runs once the loop is pumped normally.
  env.loop.runUntilIdle();
  EXPECT_TRUE(queuedRan);
  // A timed-out call must not leave the view unable to answer the next script.
  EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("'still' + ' here'"), "still here");
}
