// The super gifts' animation files: which folders stay and go, which archives are fetched from
// where, what an archive must hold, and how downloads pause in the background. Archives are real
// zip files made by Python's zipfile module, served by a loopback server that honours ranges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "GiftTestEnvironment.h"
#include "gifts/GiftResourceBudget.h"
#include "peers/FileReply.h"
#include "platform/ApplicationNotifications.h"
#include "platform/Mutex.h"
#include "support/ZipFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Reads in binary so that lengths and bytes compare exactly. A file that cannot be opened reads as
// an empty string, the same as an emptied one.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The isSuper number is part of the folder's name: id "1203" with "2" belongs in 1203_2. Passing
// "0" gives an ordinary gift, which has no animation.
GiftItem superGift(const std::string& id, const std::string& isSuper) {
  GiftItem g;
  g.gift_Cid = "2";
  g.gift_Cname = "豪华";
  g.gift_baseGoodId = id;
  g.gift_goodId = "g" + id;
  g.gift_isSuper = isSuper;
  g.gift_Icon = "http://icons/" + id + ".png";
  return g;
}

// The tests fill archives, start downloads through the manager or the front, wait for idle() and
// then look at the folders on disk and at the service's request counts.
class GiftDownloads : public ::testing::Test {
 protected:
  // What the service's handler reads is declared first: it outlives the service's threads.
  std::map<std::string, std::string> archives;  // served at /gift/<id>.zip
  GiftTestEnvironment env;

  // Sets the two halves as a stored catalogue would have, so the address of gift 1203 becomes the
  // service's base address followed by /gift/1203.zip.
  GiftDownloads() {
    env.store->setSuperGiftUrl_prefix(env.service.baseUrl() + "/gift/");
    env.store->setSuperGiftUrl_suffix(".zip");
    env.service.setHandler("/gift/*", [this](const peers::HttpServicePeer::Seen& r) {
      // Cuts off the leading "/gift/", so "/gift/1203.zip" looks up "1203.zip" in archives.
      const std::string name = r.path.substr(std::string("/gift/").size());
      const auto it = archives.find(name);
      if (it == archives.end()) {
        peers::HttpServicePeer::Reply missing;
        missing.status = 404;
        return missing;
      }
      // The last argument is the archive's size in quotes, in the form of an entity tag. Archives
      // of equal size get the same one, so a test that depends on telling versions apart should
      // pass its own.
      return peers::fileReply(r, it->second, "\"" + std::to_string(it->second.size()) + "\"");
    });
  }
  void serveGif(const std::string& id) {
    // The gif's bytes end in the id, such as "GIF89a1203", so a test can tell whose file it reads.
    // The second entry shows that everything in the archive is unpacked, not just the gif.
    archives[id + ".zip"] = testsupport::zipBytes(
        {{.name = id + ".gif", .bytes = "GIF89a" + id}, {.name = "readme.txt", .bytes = "beside it"}});
  }
  // Prepares a folder as an earlier run might have left it; without the gif it stays empty.
  void makeFolder(const std::string& name, bool withGif, const std::string& id = {}) {
    fs::create_directories(env.root() / name);
    if (withGif) std::ofstream(env.root() / name / (id + ".gif")) << "GIF89a";
  }
  // A missing list of folders is turned into an empty one, so these tests do not tell an absent
  // root from an empty root.
  std::vector<std::string> folders() {
    return env.downloads->getGiftRecourceFileNames().value_or(std::vector<std::string>{});
  }
  // Both kinds of work must be over. A finished check can start a download, so watching the
  // downloads alone could end the wait before a damaged file is fetched again.
  bool idle() {
    return env.loop.runUntil(
        [&] { return env.downloads->downloadsUnderWay().empty() && env.downloads->animationChecksUnderWay() == 0; },
        60s);
  }
  // Counts requests that reached the service, whatever came of them: answers that were cut short,
  // refused or redirected count too.
  size_t fetches(const std::string& id) { return env.service.requestCount("/gift/" + id + ".zip"); }
};

TEST_F(GiftDownloads, StaleFoldersGoAndOnlyMissingSuperGiftsAreFetchedIntoTheirNumbersFolder) {
  // 1201_1 matches its gift and stays. 1203_1 has the gif but the wrong number, since the gift is
  // now "2". 1199_1 belongs to no gift in the list. The last two must go.
  makeFolder("1201_1", true, "1201");
  makeFolder("1203_1", true, "1203");
  makeFolder("1199_1", false);
  serveGif("1203");
  env.downloads->updateSuperGiftResourceWithGiftList(
      {superGift("1201", "1"), superGift("1202", "0"), superGift("1203", "2")});
  // Read before the loop runs: the missing gift is under way when the call returns. 1201 is
  // present and 1202 is no super gift, so neither appears.
  EXPECT_THAT(env.downloads->downloadsUnderWay(), ElementsAre("1203_2"));
  ASSERT_TRUE(idle());
  EXPECT_THAT(folders(), ElementsAre("1201_1", "1203_2"));
  EXPECT_EQ(fetches("1201"), 0u);
  EXPECT_EQ(fetches("1203"), 1u);
  EXPECT_TRUE(env.downloads->isExistGiftResourceFileWithGiftItem(superGift("1203", "2")));
  EXPECT_TRUE(fs::exists(env.root() / "1203_2" / "readme.txt"));
  EXPECT_FALSE(fs::exists(env.root() / "1203_2" / "1203.zip")) << "the archive goes once unpacked";
  EXPECT_EQ(env.front->giftResourcePathWithGiftItem(superGift("1203", "2")),
            (env.root() / "1203_2" / "1203.gif").string());
  EXPECT_EQ(env.front->giftResourcePathWithGiftItem(superGift("1202", "0")), std::nullopt);
}

TEST_F(GiftDownloads, AnArchiveWithoutItsGifIsNotReadyAndIsFetchedAgainNextTime) {
  // The archive is valid and unpacks, but 1203.gif is not in it. The folder stays with what it
  // holds, and readiness depends on the file named after the gift.
  archives["1203.zip"] = testsupport::zipBytes({{.name = "other.gif", .bytes = "GIF89a"}});
  const auto gift = superGift("1203", "2");
  env.downloads->updateSuperGiftResourceWithGiftList({gift});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(fs::exists(env.root() / "1203_2" / "other.gif"));
  EXPECT_FALSE(env.downloads->isExistGiftResourceFileWithGiftItem(gift));
  env.downloads->updateSuperGiftResourceWithGiftList({gift});
  ASSERT_TRUE(idle());
  // One fetch per update: a folder without its gif counts as missing each time, so the client
  // keeps asking until the archive is right.
  EXPECT_EQ(fetches("1203"), 2u);
}

TEST_F(GiftDownloads, ACorruptOrHostileArchiveRemovesItsFolder) {
  archives["1203.zip"] = "this is no zip archive";
  // The first entry is good, so this shows that one entry leading outside spoils the whole
  // archive. From 1204_1 under the root, "../../" climbs to the root's parent, where the last
  // check looks for the file.
  archives["1204.zip"] = testsupport::zipBytes(
      {{.name = "1204.gif", .bytes = "GIF89a"}, {.name = "../../escaped.gif", .bytes = "GIF89a"}});
  env.downloads->updateSuperGiftResourceWithGiftList({superGift("1203", "1"), superGift("1204", "1")});
  ASSERT_TRUE(idle());
  EXPECT_TRUE(folders().empty());
  EXPECT_FALSE(fs::exists(env.root().parent_path() / "escaped.gif"));
}

TEST_F(GiftDownloads, ArchivesComeOnlyFromHttpsOrTheServicesHostAndNeverFromMissingHalves) {
  const auto gift = superGift("1203", "2");
  struct Case {
    std::optional<std::string> prefix;
    bool fetchable;
  };
  // https is accepted from any host, plain http just from the service's own, and other schemes not
  // at all.
  const Case cases[] = {
      {env.service.baseUrl() + "/gift/", true},
      {"https://cdn.example/gift/", true},
      {"http://cdn.example/gift/", false},
      {"ftp://cdn.example/gift/", false},
      {std::nullopt, false},  // no catalogue ever brought the halves: no "(null)1203.zip"
  };
  for (const auto& c : cases) {
    // The constructor and the earlier rounds have saved halves. Without the reset, the case that
    // has none would still find them and get an address.
    platform::UserDefaults::standard().reset();
    if (c.prefix) {
      env.store->setSuperGiftUrl_prefix(*c.prefix);
      env.store->setSuperGiftUrl_suffix(".zip");
    }
    EXPECT_EQ(env.downloads->archiveUrlWithGiftItem(gift).has_value(), c.fetchable) << c.prefix.value_or("(none)");
  }
  EXPECT_EQ(env.downloads->archiveUrlWithGiftItem(superGift("../1203", "2")), std::nullopt);
}

TEST_F(GiftDownloads, ARedirectIsFollowedOnlyToAnAddressTheRuleAllows) {
  peers::HttpServicePeer elsewhere;  // plain http on another origin
  serveGif("1203");
  // A copy, which the handlers capture by value, so they do not depend on the archives map while
  // requests run.
  const std::string archive = archives["1203.zip"];
  elsewhere.setHandler(
      "/gift/*", [archive](const peers::HttpServicePeer::Seen& r) { return peers::fileReply(r, archive, "\"e1\""); });
  env.service.setHandler(
      "/home/*", [archive](const peers::HttpServicePeer::Seen& r) { return peers::fileReply(r, archive, "\"h1\""); });
  struct Case {
    std::string location;
    bool installed;
  };
  // Both targets serve the same valid archive, so the outcome depends on the address alone:
  // another origin over plain http is refused, the service's own host is followed.
  const Case cases[] = {
      {elsewhere.baseUrl() + "/gift/1203.zip", false},
      {env.service.baseUrl() + "/home/1203.zip", true},
  };
  const auto gift = superGift("1203", "2");
  for (const auto& c : cases) {
    // Clears what a previous round installed, so that the check below speaks for this round's
    // redirect.
    fs::remove_all(env.root());
    env.service.setHandler("/gift/1203.zip", [&c](const peers::HttpServicePeer::Seen&) {
      peers::HttpServicePeer::Reply moved;
      moved.status = 302;
      moved.headers.emplace_back("Location", c.location);
      return moved;
    });
    env.downloads->downLoadRequestWithGiftItem(gift);
    ASSERT_TRUE(idle());
    EXPECT_EQ(env.downloads->isExistGiftResourceFileWithGiftItem(gift), c.installed) << c.location;
  }
  // The refused address must not even be contacted; downloading from it and discarding the result
  // would also leave nothing installed, but would show here.
  EXPECT_EQ(elsewhere.requestCount("/gift/1203.zip"), 0u);
}

TEST_F(GiftDownloads, AnArchiveThatUnpacksPastItsBoundIsRefusedBeforeAnythingIsWritten) {
  // 17 MiB of zeros: a deflated archive of some 17 KB.
  archives["1203.zip"] =
      testsupport::zipBytes({{.name = "1203.gif", .bytes = std::string(size_t{17} << 20, '\0'), .deflate = true}});
  // Makes sure the archive itself is small, under 102400 bytes, so the refusal can only come from
  // its unpacked size.
  ASSERT_LT(archives["1203.zip"].size(), size_t{100} << 10);
  const auto gift = superGift("1203", "2");
  env.downloads->downLoadRequestWithGiftItem(gift);
  ASSERT_TRUE(idle());
  // The archive was fetched in full before it was refused, which sets this case apart from an
  // address that is never asked.
  EXPECT_EQ(fetches("1203"), 1u);
  EXPECT_FALSE(env.downloads->isExistGiftResourceFileWithGiftItem(gift));
  EXPECT_TRUE(folders().empty());
}

// Gifts of 100 KB each under a budget of 350 KB: three fit, a fourth pushes out the one used
// least recently.
TEST_F(GiftDownloads, TheFolderStaysWithinItsBudgetAndTheLeastRecentlyUsedGiftGoesFirst) {
  // A second manager with a smaller budget works on the same root folder and store as the
  // fixture's, so folders() still shows its results.
  auto settings = env.settings();
  // 350 << 10 is 358400 bytes. Each gif has 6 + 102400 = 102406 bytes, so three take 307218 and
  // fit, while four would take 409624. The archives are deflated and much smaller, so it is the
  // unpacked size that counts.
  settings.maxResourceBytes = 350 << 10;
  auto downloads = GiftDownLoadManager::make(env.store, settings);
  auto front = GiftResourceFront::make(env.store, env.updateCenter, downloads);
  const auto hundredKb = [this](const std::string& id) {
    archives[id + ".zip"] = testsupport::zipBytes(
        {{.name = id + ".gif", .bytes = "GIF89a" + std::string(100 << 10, 'x'), .deflate = true}});
  };
  const auto fetch = [&](const std::string& id) {
    hundredKb(id);
    downloads->downLoadRequestWithGiftItem(superGift(id, "1"));
    // Waits on the local manager; idle() watches the fixture's own and would return at once. Each
    // gift is finished before the next begins, so evictions happen in a known order.
    return env.loop.runUntil([&] { return downloads->downloadsUnderWay().empty(); }, 60s);
  };
  ASSERT_TRUE(fetch("1201"));
  ASSERT_TRUE(fetch("1202"));
  ASSERT_TRUE(fetch("1203"));
  EXPECT_THAT(folders(), ElementsAre("1201_1", "1202_1", "1203_1"));
  // Unpacked an hour apart, oldest first; then the room plays the oldest.
  const auto now = fs::file_time_type::clock::now();
  // Set by hand because the three downloads finish too close together for their times to give a
  // dependable order.
  fs::last_write_time(env.root() / "1201_1", now - 3h);
  fs::last_write_time(env.root() / "1202_1", now - 2h);
  fs::last_write_time(env.root() / "1203_1", now - 1h);
  // Asking for the path counts as using the gift and makes 1201 the most recent. The order of
  // eviction becomes 1202, 1203, 1201, so 1202 has to go; without this call it would be 1201.
  ASSERT_TRUE(front->giftResourcePathWithGiftItem(superGift("1201", "1")).has_value());

  ASSERT_TRUE(fetch("1204"));
  EXPECT_THAT(folders(), ElementsAre("1201_1", "1203_1", "1204_1"));
  // Adds up the regular files found on disk, so the budget is checked independently of the
  // manager's own bookkeeping.
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(env.root())) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  EXPECT_LE(total, settings.maxResourceBytes);
}

TEST_F(GiftDownloads, AnAnimationFileChangedSinceItWasUnpackedIsFetchedAgain) {
  serveGif("1203");
  const auto gift = superGift("1203", "2");
  const fs::path gif = env.root() / "1203_2" / "1203.gif";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The middle case has 10 bytes, just like the genuine "GIF89a1203", so neither a size check nor
  // a look at the leading "GIF89a" would notice it; the content has to be compared.
  const Case cases[] = {
      {"cut short", "GIF89a"},
      {"same size, other bytes", "GIF89a9999"},
      {"emptied", ""},
  };
  // Declared outside the loop because the last expectation needs the value from the final round.
  // The first fetch makes the count 1 and the three repairs raise it to 4; asked is then 3, so an
  // intact file must leave the count at 3 + 1.
  size_t asked = 0;
  env.downloads->updateSuperGiftResourceWithGiftList({gift});
  ASSERT_TRUE(idle());
  ASSERT_EQ(readFile(gif), "GIF89a1203");
  for (const auto& c : cases) {
    asked = fetches("1203");
    std::ofstream(gif, std::ios::binary | std::ios::trunc) << c.bytes;
    env.downloads->updateSuperGiftResourceWithGiftList({gift});
    ASSERT_TRUE(idle());
    EXPECT_EQ(fetches("1203"), asked + 1) << c.what;
    EXPECT_EQ(readFile(gif), "GIF89a1203") << c.what;
  }
  env.downloads->updateSuperGiftResourceWithGiftList({gift});
  ASSERT_TRUE(idle());
  EXPECT_EQ(fetches("1203"), asked + 1) << "an intact file is not fetched again";
}

// The animation files are checked (an MD5 each) on the manager's own queue, never on the main
// thread; the verdict comes back to the main thread, which fetches the damaged file again.
TEST_F(GiftDownloads, AnimationFilesAreCheckedOffTheMainThreadAndTheDamagedFetchedAgain) {
  serveGif("1201");
  serveGif("1203");
  const std::vector<GiftItem> gifts = {superGift("1201", "1"), superGift("1203", "2")};
  env.downloads->updateSuperGiftResourceWithGiftList(gifts);
  ASSERT_TRUE(idle());
  const fs::path damaged = env.root() / "1203_2" / "1203.gif";
  // Same length as the genuine file, so the damage can be found only by reading the content.
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << "GIF89a9999";

  // The mutex and the list are used by the check on the manager's queue and are declared before
  // the manager, so they are destroyed after it.
  platform::Mutex mutex;
  std::vector<std::thread::id> checkedOn;
  auto settings = env.settings();
  // Wraps the real check instead of replacing it: the thread is noted under the lock, then the
  // genuine verdict is returned, so the damaged file is still recognised.
  settings.animationFault = [&](const fs::path& gif) {
    {
      platform::MutexLock lock(mutex);
      checkedOn.push_back(std::this_thread::get_id());
    }
    return gift_resources::animationFault(gif);
  };
  auto downloads = GiftDownLoadManager::make(env.store, settings);
  const auto main = std::this_thread::get_id();
  downloads->updateSuperGiftResourceWithGiftList(gifts);
  // One check is under way for two gifts: the count stands for a whole list, while the hook is
  // called for each file.
  EXPECT_EQ(downloads->animationChecksUnderWay(), 1u);
  EXPECT_TRUE(fs::exists(damaged)) << "the verdict is applied on the main thread, on a later turn";
  // When the check ends, its verdict can start a download, so both counts must be zero before the
  // results are read.
  ASSERT_TRUE(env.loop.runUntil(
      [&] { return downloads->animationChecksUnderWay() == 0 && downloads->downloadsUnderWay().empty(); }, 60s));
  {
    platform::MutexLock lock(mutex);
    // Two calls for two gifts: the newly fetched file does not go through the hook again.
    ASSERT_EQ(checkedOn.size(), 2u);
    for (const auto& thread : checkedOn) EXPECT_NE(thread, main);
  }
  EXPECT_EQ(fetches("1201"), 1u);
  // One fetch from the first update and one to replace the damaged file; the intact 1201 stays at
  // one.
  EXPECT_EQ(fetches("1203"), 2u);
  EXPECT_EQ(readFile(damaged), "GIF89a1203");
}

TEST_F(GiftDownloads, OneGiftIsFetchedOnceAtATimeHoweverOftenItIsAskedFor) {
  serveGif("1203");
  const auto gift = superGift("1203", "2");
  // The three requests come from two entry points, twice through the front and once through the
  // list, before the loop has run. They share one download because the gift is already under way.
  env.front->singleGiftDownloadGiftResourceWithGiftItem(gift);
  env.front->singleGiftDownloadGiftResourceWithGiftItem(gift);
  env.downloads->updateSuperGiftResourceWithGiftList({gift});
  ASSERT_TRUE(idle());
  EXPECT_EQ(fetches("1203"), 1u);
  EXPECT_TRUE(env.downloads->isExistGiftResourceFileWithGiftItem(gift));
}

TEST_F(GiftDownloads, TheBackgroundPausesADownloadAndTheForegroundGoesOnFromItsPartialFile) {
  // A large archive that arrives slowly, so the background comes while it is under way.
  std::string noise;
  // Fixed arithmetic instead of random numbers gives the same bytes in each run; the largest
  // product, 399999 × 131, fits an int with room to spare.
  for (int i = 0; i < 400000; ++i) noise += static_cast<char>((i * 131) % 251);
  archives["1203.zip"] = testsupport::zipBytes({{.name = "1203.gif", .bytes = "GIF89a" + noise}});
  const std::string archive = archives["1203.zip"];
  env.service.setHandler("/gift/1203.zip", [&](const peers::HttpServicePeer::Seen& r) {
    auto reply = peers::fileReply(r, archive, "\"a1\"");
    // A request without a range is a first try and gets half the archive with a broken ending. A
    // request with a range is answered properly, which lets the resumed download finish.
    if (r.headers.count("range") == 0) {
      reply.body = archive.substr(0, archive.size() / 2);
      reply.delay = 300ms;
      reply.truncate = true;  // the first try ends short
    }
    return reply;
  });
  GiftItem gift = superGift("1203", "2");
  // The gift has to be in the stored catalogue: the events posted later carry no gift, so the
  // manager must know by itself what is still missing.
  env.store->insertGiftListDataWith({gift});
  // The rewrite's end starts the downloads.
  ASSERT_TRUE(env.loop.runUntil([&] { return fetches("1203") == 1; }, 60s));
  // The interruption comes from the service ending its answer early. The download is over at this
  // point, with nothing installed and the received half kept in the .temp file.
  ASSERT_TRUE(idle());
  EXPECT_FALSE(env.downloads->isExistGiftResourceFileWithGiftItem(gift));
  ASSERT_TRUE(fs::exists(env.dir.path() / "tmp/GiftResourceFile/1203_2.zip.temp"));

  // Without network a return to the foreground starts nothing.
  env.networkReachable = false;
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  // Still a single fetch after 300 ms; the timeout is the expected result.
  EXPECT_FALSE(env.loop.runUntil([&] { return fetches("1203") > 1; }, 300ms));

  env.networkReachable = true;
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  ASSERT_TRUE(env.loop.runUntil([&] { return env.downloads->isExistGiftResourceFileWithGiftItem(gift); }, 60s));
  const auto seen = env.service.requests();
  // The range must begin right after the bytes received, and those were the first archive.size() /
  // 2. A start at 0 would mean the partial file was ignored. The service's header names are looked
  // up in lower case.
  EXPECT_EQ(seen.back().headers.at("range"), "bytes=" + std::to_string(archive.size() / 2) + "-");
}

TEST_F(GiftDownloads, GoingToTheBackgroundCancelsWhatIsUnderWay) {
  serveGif("1203");
  env.service.setHandler("/gift/1203.zip", [&](const peers::HttpServicePeer::Seen& r) {
    auto reply = peers::fileReply(r, archives["1203.zip"], "\"a1\"");
    // Holds the answer back for half a second, so the event is posted while the download is still
    // waiting for its body.
    reply.delay = 500ms;
    return reply;
  });
  env.downloads->updateSuperGiftResourceWithGiftList({superGift("1203", "2"), superGift("1204", "1")});
  // The event must come after the request has reached the service, or there would be no running
  // transfer to cancel.
  ASSERT_TRUE(env.loop.runUntil([&] { return fetches("1203") == 1; }, 60s));
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  // Cancelling must also clear the list of downloads under way. An entry left behind would time
  // out here and block a later fetch of the same gift.
  ASSERT_TRUE(idle());
  EXPECT_FALSE(env.downloads->isExistGiftResourceFileWithGiftItem(superGift("1203", "2")));
}

}  // namespace
