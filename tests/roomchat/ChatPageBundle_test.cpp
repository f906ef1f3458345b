/*
 * Checks how a chat page's folder is versioned, installed from a zip archive and kept current by
 * its manager. The version and installer tests work on temporary folders alone; the manager tests
 * add a local HTTP peer that serves real archives, and wait on the loop until the update observer
 * has reported. What counts is the folder on disk: its version file, its page text and its script.
 * A restart of the app is played by making a new manager over the same folders, while the
 * remembered offer lives on in the user defaults. Those defaults outlast a test, so set-up removes
 * the keys first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/ConfigurationItem.h"
#include "peers/HttpServicePeer.h"
#include "platform/TestMainLoop.h"
#include "platform/UserDefaults.h"
#include "roomchat/RoomChatFiles.h"
#include "roomchat/bundle/ChatPageCheck.h"
#include "roomchat/bundle/ChatPageInstaller.h"
#include "roomchat/bundle/ChatPageVersion.h"
#include "roomchat/bundle/LocalChatWebManager.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/screens/WebScreenTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Generous upper bound for a worker's answer on a loaded machine; never what a test asserts.
constexpr auto kWorkerWait = std::chrono::seconds(60);

// With `link` set, the entry becomes a symbolic link to that target and `data` is ignored.
struct ZipEntry {
  std::string name;
  std::string data;
  std::optional<std::string> link;
};

// A zip archive written by Python's zipfile (the foundation suite's maker).
std::string zipOf(const std::vector<ZipEntry>& entries) {
  // Builds the maker's JSON by hand. `quote` escapes just quotes and backslashes, so names and
  // texts must not contain line breaks or other control characters.
  std::string json = "[";
  const auto quote = [](const std::string& s) {
    std::string q = "\"";
    for (const char c : s) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) json += ",";
    json += "{\"name\":" + quote(entries[i].name) + ",\"deflate\":true";
    json += entries[i].link ? ",\"symlink\":true,\"text\":" + quote(*entries[i].link)
                            : ",\"text\":" + quote(entries[i].data);
    json += "}";
  }
  json += "]";
  // The archive is read into a string before this folder goes out of scope, so callers hold bytes
  // and depend on no file.
  testsupport::TempDir dir;
  const auto out = dir.path() / "a.zip";
  const auto made = testsupport::runPython("foundation/make_zip.py", {out.string()}, json);
  // An EXPECT, because GoogleTest's fatal assertions cannot be used in a function that returns a
  // value.
  EXPECT_EQ(made.exitCode, 0) << made.out;
  return readFile(out);
}

// A page as an archive holds it: content at the top level.
std::vector<ZipEntry> pageEntries(const std::string& version) {
  // The version text goes into version.dat as it stands, so callers can add a note behind a colon,
  // as in "1.5:update". The script holds the link text that installation rewrites.
  return {{"version.dat", version, {}},
          {"static/message.html", "<html>new</html>", {}},
          {"js/message2.js", "var LINK = 'kuvkuv://kuvkuv'; go(LINK + '::3::');", {}},
          {"css/message.css", "body{}", {}},
          {"faces/20000.svg", "<svg/>", {}}};
}

// Writes the files directly, without the installer, so the link text stays as it is. The default
// text "old" against the archive's "new" tells tests which page they are looking at.
void writePage(const fs::path& folder, const std::string& version, const std::string& html = "<html>old</html>") {
  writeFile(folder / "version.dat", version);
  writeFile(folder / "static/message.html", html);
  writeFile(folder / "js/message2.js", "var LINK = 'kuvkuv://kuvkuv';");
  writeFile(folder / "css/message.css", "body{}");
}

// `entries` without the one named `name`, or with its data replaced by `data`.
std::vector<ZipEntry> without(std::vector<ZipEntry> entries, const std::string& name) {
  // Works on its own copy; a name that is not found removes nothing.
  std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
  return entries;
}
std::vector<ZipEntry> with(std::vector<ZipEntry> entries, const std::string& name, const std::string& data) {
  // Replaces data but never adds an entry: a misspelt name would leave a good page, and the case
  // using it would fail.
  for (auto& e : entries) {
    if (e.name == name) e.data = data;
  }
  return entries;
}

}  // namespace

TEST(ChatPageVersion, TheVersionIsTheTextBeforeTheFirstColonReadAsItsLeadingNumber) {
  testsupport::TempDir dir;
  // A missing file reads as "0", while an empty file, in the cases below, reads as empty text; as
  // a number both are 0.
  EXPECT_EQ(chat_page::versionText(dir.path()), "0") << "no version file";
  struct Case {
    std::string file;
    std::string text;
    double number;
  };
  // Text without a leading number, such as "beta", counts as 0. The two bytes in the fifth case
  // are not valid UTF-8 and yield "-1", which is lower than even a missing file.
  const std::vector<Case> cases = {
      {"1.2:release notes", "1.2", 1.2},
      {"1.3", "1.3", 1.3},
      {"2:", "2", 2.0},
      {"beta", "beta", 0.0},
      {"\xff\xfe", "-1", -1},
      {"", "", 0.0},
  };
  for (const auto& c : cases) {
    writeFile(dir.path() / "version.dat", c.file);
    EXPECT_EQ(chat_page::versionText(dir.path()), c.text) << c.file;
    EXPECT_DOUBLE_EQ(chat_page::versionNumber(chat_page::versionText(dir.path())), c.number) << c.file;
  }
}

// ---- Installation ---------------------------------------------------------------------------------

struct ChatPageInstall : ::testing::Test {
  // Members are initialised in order of declaration, and the paths below are built from this
  // folder, so it has to stay first.
  testsupport::TempDir dir;
  fs::path work = dir.path() / "TmpChatPannelHTML";
  fs::path local = dir.path() / "ChatPannelHTML";
  // Lies in the work folder, beside the staging folder "ChatPannelHTML" that installation uses and
  // must clean up.
  fs::path archive = work / "chatPannel.zip";

  void SetUp() override {
    fs::create_directories(work);
    // The page to be replaced or kept: version 1.0 with the text "old".
    writePage(local, "1.0");
  }
  ChatPageInstallResult install(const std::vector<ZipEntry>& entries) {
    writeFile(archive, zipOf(entries));
    return installChatPageArchive(archive, work, local);
  }
};

TEST_F(ChatPageInstall, AGoodArchiveReplacesThePageAndItsLinksBecomeFragmentsOfThePage) {
  const auto result = install(pageEntries("1.5:update"));
  ASSERT_EQ(result.outcome, ChatPageInstallOutcome::kInstalled) << result.reason;
  EXPECT_EQ(chat_page::versionText(local), "1.5");
  EXPECT_EQ(readFile(local / "static/message.html"), "<html>new</html>");
  // Only the literal gets the "#". The expression with '::3::' is untouched, so the link it builds
  // at run time starts with "#" as well and stays on the page.
  EXPECT_EQ(readFile(local / "js/message2.js"), "var LINK = '#kuvkuv://kuvkuv'; go(LINK + '::3::');");
  EXPECT_TRUE(fs::exists(local / "faces/20000.svg"));
  EXPECT_FALSE(fs::exists(work / "ChatPannelHTML")) << "the staging folder (the old page) is gone";
}

TEST_F(ChatPageInstall, EveryFailureKeepsTheOldPageAndLeavesNoStagingFolder) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    ChatPageInstallOutcome outcome;
  };
  // Both start from a complete page, so the added entry is the sole reason for a refusal.
  auto traversal = pageEntries("2.0");
  // Seen from the staging folder, two steps up lead to the test's own folder; the check for
  // escaped.txt after the loop looks exactly there.
  traversal.push_back({"../../escaped.txt", "x", {}});
  auto link = pageEntries("2.0");
  link.push_back({"js/link.js", "", "../../outside"});
  const std::vector<Case> cases = {
      {"traversal entry", traversal, ChatPageInstallOutcome::kRefused},
      {"link entry", link, ChatPageInstallOutcome::kRefused},
      {"no page", {{"version.dat", "2.0", {}}, {"js/message2.js", "x", {}}}, ChatPageInstallOutcome::kIncomplete},
      {"no version file", {{"static/message.html", "x", {}}}, ChatPageInstallOutcome::kIncomplete},
  };
  // The cases run one after another on the same local page, so a failure that damaged it would
  // show in the following cases too.
  for (const auto& c : cases) {
    EXPECT_EQ(install(c.entries).outcome, c.outcome) << c.what;
    EXPECT_EQ(chat_page::versionText(local), "1.0") << c.what;
    EXPECT_EQ(readFile(local / "static/message.html"), "<html>old</html>") << c.what;
    EXPECT_FALSE(fs::exists(work / "ChatPannelHTML")) << c.what;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "escaped.txt"));
  // What a server may send in place of an archive, saved under the archive's name. It is told
  // apart from a real archive with bad content by its own outcome.
  writeFile(archive, "<html>error page</html>");
  EXPECT_EQ(installChatPageArchive(archive, work, local).outcome, ChatPageInstallOutcome::kNotAnArchive);
  EXPECT_EQ(chat_page::versionText(local), "1.0");
}

TEST_F(ChatPageInstall, APageMissingAFileItLoadsOrWithAnEmptyOneOrANonVersionIsNotInstalled) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  // The first four lack a needed file or have it empty. The last four are whole pages with an
  // unusable version: 1e999 is too large for a double, inf is not finite, -1 is negative, and
  // 1.2.3 is not one number even though it begins with 1.2.
  const std::vector<Case> cases = {
      {"no script", without(pageEntries("2.0"), "js/message2.js")},
      {"no style", without(pageEntries("2.0"), "css/message.css")},
      {"an empty script", with(pageEntries("2.0"), "js/message2.js", "")},
      {"an empty page", with(pageEntries("2.0"), "static/message.html", "")},
      {"version 1e999", pageEntries("1e999")},
      {"version inf", pageEntries("inf:forever")},
      {"version -1", pageEntries("-1")},
      {"version 1.2.3", pageEntries("1.2.3")},
  };
  for (const auto& c : cases) {
    const auto result = install(c.entries);
    EXPECT_EQ(result.outcome, ChatPageInstallOutcome::kIncomplete) << c.what << ": " << result.reason;
    EXPECT_EQ(chat_page::versionText(local), "1.0") << c.what;
    EXPECT_FALSE(fs::exists(work / "ChatPannelHTML")) << c.what;
  }
  // The counterpart to the cases above: a leading zero after the point and a note behind the colon
  // are fine. `pageFault` answers nothing when a page can be used.
  ASSERT_EQ(install(pageEntries("12.03:notes")).outcome, ChatPageInstallOutcome::kInstalled);
  EXPECT_EQ(chat_page::pageFault(local), std::nullopt);
}

TEST_F(ChatPageInstall, WithoutALocalPageTheNewOneIsMovedIn) {
  // There is no old page to swap out here, so installation has to manage with just the new one.
  fs::remove_all(local);
  ASSERT_EQ(install(pageEntries("1.5")).outcome, ChatPageInstallOutcome::kInstalled);
  EXPECT_EQ(chat_page::versionText(local), "1.5");
}

// ---- The manager: start-up copy, updates, the address ------------------------------------------------

struct ChatPageManager : ::testing::Test {
  // Declared before the manager, so it is destroyed after it. In the same way `service` has to
  // come before `setting`, which takes the peer's address in its initialiser.
  platform::TestMainLoop loop;
  peers::HttpServicePeer service;
  WebServiceSetting setting{service.baseUrl()};
  testsupport::TempDir dir;
  std::shared_ptr<LocalChatWebManager> manager;
  // Filled by the observer of whichever manager is current, so the count runs on across a
  // simulated restart.
  std::vector<LocalChatWebManager::UpdateOutcome> outcomes;

  void SetUp() override {
    // An offer remembered from an earlier test would make the manager skip a download that this
    // test expects.
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(LocalChatWebManager::kInstalledOfferKey);
    defaults.removeObjectForKey(LocalChatWebManager::kCustomChatWebUrlKey);
    writePage(dir.path() / "package", "1.2");
    manager = makeManager(false);
  }
  // Uses the same two folders on each call, so a second manager finds what the first one left, as
  // after a restart.
  std::shared_ptr<LocalChatWebManager> makeManager(bool debugAddress) {
    LocalChatWebManager::Options options;
    options.packagedFolder = dir.path() / "package";
    options.offlineFolder = dir.path() / "offline";
    options.allowsDebugAddress = debugAddress;
    auto made = LocalChatWebManager::make(options);
    made->setUpdateObserver([this](LocalChatWebManager::UpdateOutcome o) { outcomes.push_back(o); });
    return made;
  }
  // A delay keeps the answer back, so a test can act while the download is still running.
  void offerArchive(const std::string& version, std::chrono::milliseconds delay = {}) {
    peers::HttpServicePeer::Reply reply;
    reply.contentType = "application/zip";
    reply.body = zipOf(pageEntries(version));
    reply.delay = delay;
    service.setReply("/chat/page.zip", reply);
  }
  bool waitForUpdates(size_t count) {
    // Waits for a total, not for one more: a second update in the same test has to ask for 2. It
    // returns as soon as the count is reached, and false when the time runs out.
    return loop.runUntil([&] { return outcomes.size() >= count; }, kWorkerWait);
  }
  std::string localVersion() const { return chat_page::versionText(manager->localFolder()); }
};

TEST_F(ChatPageManager, StartUpCopiesThePackagedPageWhenTheLocalOneIsMissingOrOlder) {
  struct Case {
    std::optional<std::string> local;
    std::string packaged;
    std::string after;
  };
  // Versions are compared as numbers: "1.2:built on monday" equals 1.2 and is kept, but is older
  // than 1.3. Comparing the file's full text shows which of two equal versions remained.
  const std::vector<Case> cases = {
      {std::nullopt, "0.5", "0.5"},  // no local page: copied whatever its version
      {"1.2:built on monday", "1.3", "1.3"},
      {"1.2:built on monday", "1.2", "1.2:built on monday"},
      {"1.4", "1.3", "1.4"},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // With an error code the call does not throw, and a folder that is not there yet, as in the
    // first round, is no error.
    fs::remove_all(manager->localFolder(), ec);
    if (c.local) writePage(manager->localFolder(), *c.local);
    writePage(dir.path() / "package", c.packaged, "<html>packaged</html>");
    manager->copyHTMLToLocalIfNeeded();
    EXPECT_EQ(readFile(manager->localFolder() / "version.dat"), c.after) << c.packaged;
  }
}

TEST_F(ChatPageManager, AnEqualOfferDownloadsNothingAndAHigherOneOnceEvenWhenOfferedTwiceMeanwhile) {
  manager->copyHTMLToLocalIfNeeded();
  // The 300 ms keep the first download open while the second, equal offer arrives.
  offerArchive("1.5", std::chrono::milliseconds(300));
  const std::string url = service.baseUrl() + "/chat/page.zip";
  manager->updateLocaChatWebWithItem({url, 1.2});
  // The local page is 1.2 already, so the equal offer must not even begin.
  EXPECT_FALSE(manager->updateInProcessing());

  manager->updateLocaChatWebWithItem({url, 1.5});
  // True directly after the call, before the loop turns; this is what lets the repeated offer on
  // the next line be ignored.
  EXPECT_TRUE(manager->updateInProcessing());
  manager->updateLocaChatWebWithItem({url, 1.5});  // a second init answer during the download
  ASSERT_TRUE(waitForUpdates(1));
  EXPECT_EQ(outcomes.front(), LocalChatWebManager::UpdateOutcome::kInstalled);
  EXPECT_FALSE(manager->updateInProcessing());
  // One request for two offers of 1.5 shows that the repeated one was dropped, not queued for
  // later.
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 1U);
  EXPECT_EQ(localVersion(), "1.5");
  EXPECT_NE(readFile(manager->localFolder() / "js/message2.js").find("#kuvkuv://kuvkuv"), std::string::npos);

  manager->updateLocaChatWebWithItem({url, 1.5});
  // Gives a download that was wrongly started a chance to run before the requests are counted.
  loop.runUntilIdle();
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 1U) << "the installed version is not fetched again";
}

TEST_F(ChatPageManager, AnInstalledOfferWhosePageSaysLessIsNotFetchedAgainAtTheNextStart) {
  manager->copyHTMLToLocalIfNeeded();
  offerArchive("1.3");  // offered as 1.6, its own file says 1.3
  const std::string url = service.baseUrl() + "/chat/page.zip";
  // Judged by the page alone, 1.6 would exceed 1.3 at every start and be fetched again and again.
  // The remembered offer number stops that.
  manager->updateLocaChatWebWithItem({url, 1.6});
  ASSERT_TRUE(waitForUpdates(1));
  EXPECT_EQ(localVersion(), "1.3");

  manager = makeManager(false);  // the next start
  manager->copyHTMLToLocalIfNeeded();
  manager->updateLocaChatWebWithItem({url, 1.6});
  EXPECT_FALSE(manager->updateInProcessing());
  // Compared with the remembered 1.6, not with the page's 1.3, and still newer. The archive is the
  // same one, but it is fetched because the offer says 1.7.
  manager->updateLocaChatWebWithItem({url, 1.7});
  EXPECT_TRUE(manager->updateInProcessing()) << "a newer offer is fetched";
  ASSERT_TRUE(waitForUpdates(2));
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 2U);
}

TEST_F(ChatPageManager, AFailedDownloadKeepsThePageAndALaterOfferTriesAgain) {
  manager->copyHTMLToLocalIfNeeded();
  peers::HttpServicePeer::Reply missing;
  missing.status = 404;
  service.setReply("/chat/page.zip", missing);
  const std::string url = service.baseUrl() + "/chat/page.zip";
  manager->updateLocaChatWebWithItem({url, 2.0});
  ASSERT_TRUE(waitForUpdates(1));
  // A bad status ends the update at the download. Below, the download itself succeeds and the
  // content fails, which gives the other outcome.
  EXPECT_EQ(outcomes.back(), LocalChatWebManager::UpdateOutcome::kDownloadFailed);
  EXPECT_EQ(localVersion(), "1.2");

  peers::HttpServicePeer::Reply page;
  page.body = "<html>not an archive</html>";
  service.setReply("/chat/page.zip", page);
  // The same 2.0 is tried again, so a failed update is not remembered as installed; the two
  // requests at the end confirm it.
  manager->updateLocaChatWebWithItem({url, 2.0});
  ASSERT_TRUE(waitForUpdates(2));
  EXPECT_EQ(outcomes.back(), LocalChatWebManager::UpdateOutcome::kInstallFailed);
  EXPECT_EQ(localVersion(), "1.2");
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 2U);
}

TEST_F(ChatPageManager, ArchivesComeOnlyOverHttpsOrFromTheServicesOwnHosts) {
  // Plain http is accepted here because the host is the service's own; another host needs https,
  // and ftp and file are refused.
  EXPECT_TRUE(LocalChatWebManager::isAcceptableArchiveUrl(service.baseUrl() + "/chat/page.zip"));
  EXPECT_TRUE(LocalChatWebManager::isAcceptableArchiveUrl("https://cdn.example.com/page.zip"));
  EXPECT_FALSE(LocalChatWebManager::isAcceptableArchiveUrl("http://cdn.example.com/page.zip"));
  EXPECT_FALSE(LocalChatWebManager::isAcceptableArchiveUrl("ftp://127.0.0.1/page.zip"));
  EXPECT_FALSE(LocalChatWebManager::isAcceptableArchiveUrl("file:///tmp/page.zip"));

  manager->copyHTMLToLocalIfNeeded();
  offerArchive("1.5");
  // Reaches the same peer under another host name. The name is what is compared, and since the
  // peer would count the request, a count of 0 proves that none was sent.
  const std::string other = "http://localhost:" + std::to_string(service.port()) + "/chat/page.zip";
  manager->updateLocaChatWebWithItem({other, 1.5});
  EXPECT_FALSE(manager->updateInProcessing());
  loop.runUntilIdle();
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 0U);
}

TEST_F(ChatPageManager, ALocalPageThatCannotBeUsedIsReplacedByThePackagedOneAtStart) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& local)> damage;
  };
  // The first and the last damage leave non-empty files, so looking for missing or empty ones
  // cannot find them; the page has to be compared with what was installed.
  const std::vector<Case> cases = {
      {"its script changed since it was installed", [](const fs::path& l) { writeFile(l / "js/message2.js", "x"); }},
      {"its script cut to nothing", [](const fs::path& l) { writeFile(l / "js/message2.js", ""); }},
      {"its style gone", [](const fs::path& l) { fs::remove(l / "css/message.css"); }},
      {"a version that is no version", [](const fs::path& l) { writeFile(l / "version.dat", "1e999"); }},
      {"a face changed", [](const fs::path& l) { writeFile(l / "faces/20000.svg", "<svg>other</svg>"); }},
  };
  const std::string url = service.baseUrl() + "/chat/page.zip";
  offerArchive("1.5");
  for (const auto& c : cases) {
    // Each round begins as if nothing had been installed: no outcomes, no local page, no
    // remembered offer. The packaged 1.2 is then copied and updated to 1.5 before the damage is
    // done.
    outcomes.clear();
    fs::remove_all(manager->localFolder());
    platform::UserDefaults::standard().removeObjectForKey(LocalChatWebManager::kInstalledOfferKey);
    manager->copyHTMLToLocalIfNeeded();
    manager->updateLocaChatWebWithItem({url, 1.5});
    ASSERT_TRUE(waitForUpdates(1)) << c.what;
    ASSERT_EQ(localVersion(), "1.5") << c.what;
    c.damage(manager->localFolder());

    manager = makeManager(false);  // the next start
    manager->copyHTMLToLocalIfNeeded();
    // Although 1.2 is older than 1.5, the packaged page wins, because a page that cannot be used
    // does not take part in the comparison of versions.
    EXPECT_EQ(localVersion(), "1.2") << c.what;
    EXPECT_EQ(chat_page::pageFault(manager->localFolder()), std::nullopt) << c.what;
    manager->updateLocaChatWebWithItem({url, 1.5});
    // Putting the packaged page back also has to forget the offer 1.5; otherwise it would count as
    // installed and the user would stay on 1.2.
    EXPECT_TRUE(manager->updateInProcessing()) << c.what << ": the damaged update is fetched again";
    ASSERT_TRUE(waitForUpdates(2)) << c.what;
    EXPECT_EQ(outcomes.back(), LocalChatWebManager::UpdateOutcome::kInstalled) << c.what;
  }
}

TEST_F(ChatPageManager, AnInstalledPageThatNeverBecomesReadyGivesWayToThePackagedOneForGood) {
  manager->copyHTMLToLocalIfNeeded();
  // False says that nothing was changed, since there is no installed update to give up.
  EXPECT_FALSE(manager->fallBackToPackagedPage()) << "the packaged page already";
  offerArchive("1.5");
  const std::string url = service.baseUrl() + "/chat/page.zip";
  manager->updateLocaChatWebWithItem({url, 1.5});
  ASSERT_TRUE(waitForUpdates(1));
  ASSERT_EQ(localVersion(), "1.5");

  {
    // The braces limit the capture to the fallback, so the messages of the update before it are
    // not searched.
    testsupport::LogCapture log;
    EXPECT_TRUE(manager->fallBackToPackagedPage());
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("ERROR") != std::string::npos && line.find("packaged page is put back") != std::string::npos;
    })) << "said without --verbose";
  }
  EXPECT_EQ(localVersion(), "1.2");
  // "old" is the packaged page's text; the update's page said "new".
  EXPECT_EQ(readFile(manager->localFolder() / "static/message.html"), "<html>old</html>");
  manager = makeManager(false);  // the next start keeps it and does not fetch the same offer again
  manager->copyHTMLToLocalIfNeeded();
  manager->updateLocaChatWebWithItem({url, 1.5});
  // Unlike a damaged page, one that never became ready keeps its offer remembered: fetching 1.5
  // again would bring back the same page that did not work.
  EXPECT_FALSE(manager->updateInProcessing());
  EXPECT_EQ(localVersion(), "1.2");
}

TEST_F(ChatPageManager, AnOfferWhoseVersionIsNoVersionIsNotFetched) {
  manager->copyHTMLToLocalIfNeeded();
  offerArchive("1.5");
  // A lenient reader such as strtod takes something from all of these: 1e999 and inf become
  // infinity, 0x10 becomes 16, 9.9.9 becomes 9.9. Several would pass as newer than 1.2, so the
  // whole text has to be a plain version.
  for (const char* version : {"1e999", "inf", "nan", "9.9.9", "-2", "0x10"}) {
    ConfigurationItem config;
    config.web_ver = version;
    config.web_down_url = service.baseUrl() + "/chat/page.zip";
    config.web_params = "ver=3";
    manager->updateWithConfiguration(config);
    EXPECT_FALSE(manager->updateInProcessing()) << version;
    // The page's parameters are taken over even when the version in the same configuration is
    // refused.
    EXPECT_EQ(manager->webUrlSuffix(), "ver=3") << version;
  }
  loop.runUntilIdle();
  EXPECT_EQ(service.requestCount("/chat/page.zip"), 0U);
}

TEST_F(ChatPageManager, AnUpdateRedirectedOffTheRuleIsNotFetched) {
  manager->copyHTMLToLocalIfNeeded();
  peers::HttpServicePeer elsewhere;
  peers::HttpServicePeer::Reply page;
  page.contentType = "application/zip";
  // The redirect's target holds a good archive, so following the redirect would install 1.5 and
  // fail the test visibly.
  page.body = zipOf(pageEntries("1.5"));
  elsewhere.setReply("/chat/page.zip", page);
  peers::HttpServicePeer::Reply moved;
  moved.status = 302;
  // Plain http on a host that is not the service's.
  moved.headers.emplace_back("Location", "http://localhost:" + std::to_string(elsewhere.port()) + "/chat/page.zip");
  service.setReply("/chat/page.zip", moved);
  // The offered address itself is acceptable, so the update starts; the rule has to be applied
  // again to the address it is sent on to.
  manager->updateLocaChatWebWithItem({service.baseUrl() + "/chat/page.zip", 1.5});
  ASSERT_TRUE(waitForUpdates(1));
  EXPECT_EQ(outcomes.back(), LocalChatWebManager::UpdateOutcome::kDownloadFailed);
  EXPECT_EQ(localVersion(), "1.2");
  EXPECT_EQ(elsewhere.requestCount("/chat/page.zip"), 0U);
}

TEST_F(ChatPageManager, TheBoardsLoadTheLocalPageAndTheTestersAddressOnlyInDebugBuilds) {
  manager->copyHTMLToLocalIfNeeded();
  // The suffix becomes the query of the page's address, behind the "?".
  manager->setWebUrlSuffix("ver=3&skin=1");
  const std::string local = manager->getChatWebUrl();
  EXPECT_EQ(local.rfind("file:///", 0), 0U) << local;
  EXPECT_NE(local.find("/ChatPannelHTML/static/message.html?ver=3&skin=1"), std::string::npos) << local;

  // A release build: the override is not there.
  manager->setCustomChatWebUrl("192.168.1.5/board.html");
  // Neither setter takes effect without the debug option: the mode stays 0 and the address stays
  // the local page.
  manager->setChatWebUrlMode(1);
  EXPECT_EQ(manager->chatWebUrlMode(), 0);
  EXPECT_EQ(manager->getChatWebUrl(), local);

  auto debug = makeManager(true);
  debug->setWebUrlSuffix("ver=3&skin=1");
  // Shows that the release manager above stored nothing, as both managers read the same user
  // defaults.
  EXPECT_FALSE(debug->getCustomChatWebUrl().has_value());
  // Where debug addresses are allowed, mode 1 is the starting value, so no page is given until an
  // address is set or the mode becomes 0.
  EXPECT_EQ(debug->chatWebUrlMode(), 1);
  EXPECT_EQ(debug->getChatWebUrl(), "") << "mode 1 without an address: none";
  debug->setCustomChatWebUrl("192.168.1.5/board.html");
  // An address entered without a scheme gets plain http put in front.
  EXPECT_EQ(debug->getChatWebUrl(), "http://192.168.1.5/board.html");
  debug->setChatWebUrlMode(0);
  EXPECT_EQ(debug->getChatWebUrl(), local) << "switched off: the local page, the address kept";
  EXPECT_EQ(debug->getCustomChatWebUrl().value_or(""), "192.168.1.5/board.html");
  debug->clearCustomChatWebUrl();
  // Mode 0 would still give the local page, so the empty answer shows that clearing the address
  // also takes the mode back to 1.
  EXPECT_EQ(debug->getChatWebUrl(), "");
}
