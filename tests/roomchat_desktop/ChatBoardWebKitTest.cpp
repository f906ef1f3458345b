/*
 * Runs the chat board on a real WebKitGTK engine against a copy of the packaged page. Chat lines
 * go in through the board and are read back from the page's DOM by script, while clicks and
 * touches made in the page travel the other way and show up as the board's pop view or its feed's
 * paused state. The engine factory must be installed before the board is made, which the fixture
 * does in SetUp. What the page reports arrives while the loop runs, so the tests wait on a
 * condition before they check it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/Bundle.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/GlibLoop.h"
#include "platform/ui/desktop/WebKitWebEngine.h"
#include "roomchat/boards/ChatBoardFeed.h"
#include "roomchat/boards/LiveChatWebBoard.h"
#include "roomchat/boards/QVLivePopView.h"
#include "roomkit/UserPopView.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// Generous upper bound for a loaded machine; never the thing a test asserts.
constexpr auto kPageWait = std::chrono::seconds(60);

// Stands in for the room as both the board's and the pop view's delegate. The chat area is the
// lower part of the main view: it starts at 290 and is 278 high, ending at 568 like the main view.
class RoomDouble : public QVLiveChatWebViewControllerDelegate, public QVLivePopViewDelegate {
 public:
  std::shared_ptr<ui::View> main = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ui::View> chat = std::make_shared<ui::View>(ui::Rect{0, 290, 320, 278});
  [[nodiscard]] std::shared_ptr<ui::View> viewMainBackground() const override { return main; }
  [[nodiscard]] std::shared_ptr<ui::View> viewChatBackground() const override { return chat; }
};

std::shared_ptr<UserItem> member(const std::string& id, const std::string& name) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = name;
  return u;
}

// Every line is addressed to the same receiver, id "0", so the tests differ only in sender and
// text.
ChatBoardLine line(const std::string& fromId, const std::string& fromName, const std::string& text) {
  auto item = std::make_shared<SendMessageItem>();
  item->srcUserItem = member(fromId, fromName);
  item->dstUserItem = member("0", "大家");
  item->message = text;
  return {ChatBoardNotice::kChatLine, std::shared_ptr<const SendMessageItem>(item)};
}

// The application package's chat board page, copied so a test may change it.
fs::path copyOfThePackagedPage(const fs::path& into) {
  const fs::path page = platform::Bundle::mainBundle().resourcePath() / "ChatPannelHTML";
  fs::copy(page, into, fs::copy_options::recursive);
  return into;
}

// A board on WebKitGTK (the suite runs under xvfb-run) showing the packaged page, in a window.
struct ChatBoardWebKit : ::testing::Test {
  // The engine loads the page in real time, so a simulated clock would not make it ready any
  // sooner.
  platform::TestMainLoop loop{platform::ClockMode::Real};
  // Members are initialised in the order they are declared, so the desktop is started before the
  // GLib loop is built. Keep this line above it.
  bool hasDisplay = ui::desktop::startDesktop();
  ui::desktop::GlibLoop glib;
  testsupport::TempDir dir;
  std::shared_ptr<RoomDouble> room = std::make_shared<RoomDouble>();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<LiveChatWebBoard> board;

  void SetUp() override {
    ASSERT_TRUE(hasDisplay) << "needs a display: run under xvfb-run";
    ui::Application::shared().reset();
    // The signed-in user's id differs from those of the senders used below, 2001 and 2002.
    UserManager::shareUserManager().userItem()->userID = "1000";
    ui::setWebEngineFactory([] { return ui::desktop::WebKitWebEngine::make(); });
  }
  void TearDown() override {
    // The board and window go first, while the engine setup is still in place. Clearing the
    // factory afterwards keeps later tests from getting this engine.
    board.reset();
    window.reset();
    ui::setWebEngineFactory({});
    ui::Application::shared().reset();
  }

  // Puts the board on screen with the page in the given folder. Any change to the page's files has
  // to be written before this call. The address is captured by value, because the board may ask
  // for it after this function has returned.
  void show(const fs::path& pageFolder) {
    ChatBoardSources sources;
    std::string address = "file://" + (pageFolder / "static/message.html").string() + "?t=1";
    sources.pageAddress = [address] { return address; };
    board = LiveChatWebBoard::make(std::make_shared<RoomContext>(), true, sources);
    board->setDelegate(room);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(board);
    window->makeKeyAndVisible();
  }
  // Returns false when the time runs out, so callers assert on the result before they query the
  // page.
  bool waitUntilReady() {
    return loop.runUntil([&] { return board->feed().isLoaded(); }, kPageWait);
  }
  // Results come back as text, so a count is compared with "2" and an undefined value is turned
  // into a string by the script itself.
  std::string run(const std::string& script) {
    return board->webView()->stringByEvaluatingJavaScriptFromString(script);
  }
};

}  // namespace

// The name carries markup, and the text adds an image with an error handler, both kinds of quotes,
// the line separator U+2028, a sequence that would close a quoted script argument, and a
// backslash. All of it must appear as typed; only the emid mark is replaced, by a face picture,
// and so is absent from the expected text.
TEST_F(ChatBoardWebKit, HostileChatTextShowsLiterallyAndRunsNothing) {
  show(copyOfThePackagedPage(dir.path() / "page"));
  const std::string hostile =
      "<img src=x onerror=\"window.hacked=1\"> it's \"quoted\"\xe2\x80\xa8'); window.hacked=2; (' \\ [emid:20001]";
  // Handed over before the page is ready, so it must be kept and shown later; the count of 2 below
  // includes it.
  board->loadJsData(line("2001", "<b>安娜</b>", hostile));
  ASSERT_TRUE(waitUntilReady());
  EXPECT_TRUE(board->loadJsData(line("2002", "Bo", "second")));
  EXPECT_EQ(run("document.querySelectorAll('#lines .line').length"), "2");
  const std::string shown = run("document.querySelector('#lines .line').textContent");
  EXPECT_EQ(
      shown,
      "<b>安娜</b> 说：<img src=x onerror=\"window.hacked=1\"> it's \"quoted\"\xe2\x80\xa8'); window.hacked=2; (' \\ ");
  EXPECT_EQ(run("String(window.hacked)"), "undefined");
  // No image other than a face and no bold element may exist, so the markup was not parsed into
  // elements.
  EXPECT_EQ(run("document.querySelectorAll('#lines img:not(.face), #lines b').length"), "0");
  EXPECT_EQ(run("document.querySelector('#lines img.face').getAttribute('src')"), "../faces/20001.svg");
  // The condition is never true, so this simply runs the loop for 300 ms. An image's error handler
  // fires later than its insertion, so checking at once could miss it.
  loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(run("String(window.hacked)"), "undefined") << "not even once the picture failed";
}

TEST_F(ChatBoardWebKit, ANameTapOpensThePopAndATouchPausesTheBoard) {
  show(copyOfThePackagedPage(dir.path() / "page"));
  board->loadJsData(line("2001", "安娜", "你好"));
  ASSERT_TRUE(waitUntilReady());
  run("var a = document.querySelector('a.name');"
      "a.dispatchEvent(new MouseEvent('click', {clientX: 40, clientY: 12, bubbles: true, cancelable: true}));");
  ASSERT_TRUE(loop.runUntil([&] { return board->popView() != nullptr; }, kPageWait));
  EXPECT_EQ(board->popView()->item()->userID, "2001");
  EXPECT_EQ(board->popView()->item()->userName, "安娜");
  // The pop view opens at the click's own x, the clientX of 40 sent above.
  EXPECT_EQ(board->popView()->frame().x(), 40);

  run("document.dispatchEvent(new MouseEvent('mousedown', {clientX: 5, clientY: 5, bubbles: true}));");
  ASSERT_TRUE(loop.runUntil([&] { return board->feed().isPaused(); }, kPageWait));
  // While a touch holds the board, the call returns false instead of the true it gives on a
  // loaded, running board.
  EXPECT_FALSE(board->loadJsData(line("2002", "Bo", "held")));
  run("document.dispatchEvent(new MouseEvent('mouseup', {clientX: 5, clientY: 5, bubbles: true}));");
  ASSERT_TRUE(loop.runUntil([&] { return !board->feed().isPaused(); }, kPageWait));
  EXPECT_EQ(board->urlString().find("myweb"), std::string::npos) << "touch messages are never loaded";
}

TEST_F(ChatBoardWebKit, AnInstalledUpdatesFragmentLinksStillOpenThePop) {
  const fs::path page = copyOfThePackagedPage(dir.path() / "page");
  const fs::path script = page / "js/message2.js";
  // The temporary stream lives until the end of this declaration, long enough for the iterators to
  // read the whole file.
  std::string text{std::istreambuf_iterator<char>(std::ifstream(script).rdbuf()), std::istreambuf_iterator<char>()};
  const auto at = text.find("'kuvkuv://kuvkuv'");
  // Without this stop, a missing text would make at + 1 wrap round to 0, and the mark would land
  // at the start of the script.
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 1, "#");
  std::ofstream(script, std::ios::trunc) << text;
  show(page);
  board->loadJsData(line("2001", "安娜", "你好"));
  ASSERT_TRUE(waitUntilReady());
  run("document.querySelector('a.name').dispatchEvent(new MouseEvent('click', {clientX: 60, clientY: 12, bubbles: "
      "true}));");
  ASSERT_TRUE(loop.runUntil([&] { return board->popView() != nullptr; }, kPageWait));
  EXPECT_EQ(board->popView()->item()->userID, "2001");
  // The page's own function still answers, so the tap did not navigate the board away from it.
  EXPECT_EQ(run("String(checkLoaded())"), "true") << "the page is still there";
}
