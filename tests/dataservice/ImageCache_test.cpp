/*
 * Checks the picture cache on disk: how a URL becomes a file name, what a stored reply keeps, when
 * it counts as fresh, and how the folder is measured, cleared and trimmed. Pure URL rules are
 * tested without a fixture; the rest run in a sandbox where the process-wide shared cache works
 * out its folder afresh before each test. Tests either store replies through the cache or plant
 * files of a chosen size and age in its folder. They then compare what the cache reports with what
 * the file system holds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DataServiceTestSupport.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/ImageFileManager.h"
#include "dataservice/ResponseCache.h"
#include "foundation/MD5Extended.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Cache keys are upper-case hex, so the expected digest is raised to match. The cast to unsigned
// char is needed because toupper is undefined for negative char values.
std::string upperMd5(const std::string& text) {
  std::string s = md5Hash(std::string_view(text));
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Gives 0 when the file cannot be examined, so a missing file fails a comparison with 0700 or
// 0600. The mask drops the file type and keeps the nine permission bits.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

class ImageCacheTest : public ::testing::Test {
 protected:
  // The sandbox member is built before SetUp runs, so the shared cache finds the new directory
  // here. Without this call it could still point at the folder of an earlier test.
  void SetUp() override { cache().rebuildStoragePath(); }
  static ImageFakeDownloadCache& cache() { return ImageFakeDownloadCache::sharedCache(); }
  // Spelled out by hand and not asked of the cache, so that the cache's own paths can be checked
  // against it.
  fs::path folder() const { return sandbox.path() / "Library" / "Caches" / "ImageCache"; }

  // A picture file with a given size (sparse) and age in seconds.
  fs::path putImage(const std::string& name, uintmax_t size, int ageSeconds) {
    // The temporary stream is closed at the end of its statement; a later flush would otherwise
    // disturb the size and date set next.
    const fs::path p = folder() / name;
    { std::ofstream(p, std::ios::binary).put('x'); }
    fs::resize_file(p, size);
    // Comes last, because writing and resizing both set the modification time to now.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    return p;
  }

  dstest::Sandbox sandbox;
};

// A key is the MD5 of the URL after the kuvst parameter and then one trailing slash are taken off.
// Other parameters stay in the hashed text.
TEST(ImageCacheRules, KeysIgnoreKuvstAndOneTrailingSlash) {
  const std::string plain = "http://img.example.com/cover/12.png";
  const auto key = ImageFakeDownloadCache::keyForURL(plain);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, upperMd5(plain));
  // When kuvst is the sole parameter, the question mark must go with it, or the hash would differ
  // from that of the plain URL.
  EXPECT_EQ(ImageFakeDownloadCache::keyForURL(plain + "?kuvst=1765000000"), key);
  EXPECT_EQ(ImageFakeDownloadCache::keyForURL("http://img.example.com/cover/12.png?a=1&kuvst=9"),
            ImageFakeDownloadCache::keyForURL("http://img.example.com/cover/12.png?a=1"));
  // The parameter name has to match in full; a near miss stays part of the key.
  EXPECT_NE(ImageFakeDownloadCache::keyForURL(plain + "?kuvsx=1"), key);
  EXPECT_EQ(ImageFakeDownloadCache::keyForURL("http://h/a/"), ImageFakeDownloadCache::keyForURL("http://h/a"));
  EXPECT_NE(ImageFakeDownloadCache::keyForURL("http://h/a//"), ImageFakeDownloadCache::keyForURL("http://h/a"));
  EXPECT_FALSE(ImageFakeDownloadCache::keyForURL(""));
}

TEST_F(ImageCacheTest, URLsThatShareAKeyShareOneFile) {
  const std::string plain = "http://img.example.com/cover/12.png";
  // The third spelling depends on the order of the steps: its slash becomes the last character
  // after the query is gone, and can be stripped only then.
  for (const std::string& other : {plain + "/", plain + "?kuvst=5", plain + "/?kuvst=5"}) {
    EXPECT_EQ(ImageFakeDownloadCache::keyForURL(other), ImageFakeDownloadCache::keyForURL(plain)) << other;
    // Equal keys are not enough, since the extension is part of the file name too; a different
    // extension would put one picture under two names.
    EXPECT_EQ(cache().pathToStoreCachedImage(other), cache().pathToStoreCachedImage(plain)) << other;
  }
  // A picture stored under one spelling is found under the other, not downloaded again.
  ASSERT_TRUE(cache().storeResponse(plain, "png-bytes", StringDict{}));
  EXPECT_TRUE(ImageFileManager::fileExistsForResourceAtURL(plain + "/"));
  EXPECT_TRUE(cache().storedResponse(plain + "/"));
  // The same holds for the response cache's own stores.
  EXPECT_EQ(ResponseCache::extensionForURL("http://h/list.json/"),
            ResponseCache::extensionForURL("http://h/list.json"));
}

// The text after the last dot of the last path segment counts if it is one to eight letters or
// digits, with its case kept. Anything else falls back to "jpg". Percent escapes are not decoded:
// "..%2F..%2Fetc" yields "%2Fetc" after its last dot, and the percent sign rules it out.
TEST(ImageCacheRules, ExtensionComesFromTheRawLastSegmentOnly) {
  const struct {
    std::string url;
    std::string ext;
  } cases[] = {
      {"http://h/a/b.png", "png"},
      {"http://h/a/b.JPEG?x=1#f", "JPEG"},
      {"http://h/a/b", "jpg"},
      {"http://h/a/b/", "jpg"},
      {"http://h/a/b?name=x.png", "jpg"},  // the query's extension does not count
      {"http://h/a.gif/b", "jpg"},         // only the last segment counts
      {"http://h/a/b.", "jpg"},
      {"http://h/a/b.webp12345", "jpg"},  // more than 8
      {"http://h/a/b.abcd1234", "abcd1234"},
      {"http://h/x.d/..%2F..%2Fetc", "jpg"},
      {"http://h/a/b.p%2Fng", "jpg"},
      {"http://h/a/b.p-g", "jpg"},
      {"http://h/a/..", "jpg"},
      {"http://h", "jpg"},
  };
  for (const auto& c : cases) {
    const std::string ext = ImageFakeDownloadCache::extensionForURL(c.url);
    EXPECT_EQ(ext, c.ext) << c.url;
    // The extension is appended to a file name, so a separator or a further dot in it could change
    // which file is meant.
    EXPECT_EQ(ext.find_first_of("/\\.%"), std::string::npos) << c.url;
  }
}

TEST_F(ImageCacheTest, FileNamesLieInThePrivateCacheFolder) {
  EXPECT_EQ(modeOf(folder()), 0700u);
  const std::string url = "http://img.example.com/cover/12.png?kuvst=5";
  const auto path = cache().pathToStoreCachedImage(url);
  ASSERT_TRUE(path);
  // The kuvst parameter leaves no trace in the name: the key is that of the plain URL, and the
  // extension comes from the path before the query.
  EXPECT_EQ(fs::path(*path), folder() / (upperMd5("http://img.example.com/cover/12.png") + ".png"));
  // Picture and headers share the key and differ in extension, which is how the two files of one
  // reply are paired.
  EXPECT_EQ(fs::path(*cache().pathToStoreCachedHeaders(url)).filename().string(),
            upperMd5("http://img.example.com/cover/12.png") + ".cachedheaders");
  EXPECT_EQ(ImageFileManager::getImageStoragePathWithUrl(url), path);
  // The "png" suffix on a png picture names the picture itself; another replaces the extension.
  EXPECT_EQ(ImageFileManager::getImageStoragePathWithUrl(url, "png"), path);
  EXPECT_EQ(fs::path(*ImageFileManager::getImageStoragePathWithUrl(url, "thumb")).extension(), ".thumb");
  // A suffix that is empty or holds a dot or slash gives no path, so a caller cannot name a file
  // outside the folder.
  for (const char* bad : {"", "../x", "a/b", "."}) {
    EXPECT_FALSE(ImageFileManager::getImageStoragePathWithUrl(url, bad)) << bad;
  }
  // A path needs an absolute URL with a scheme, a host and no blanks; otherwise the result is
  // empty.
  for (const char* notUrl : {"", "cover/12.png", "://h/a.png", "http://", "http:// h/a.png"}) {
    EXPECT_FALSE(cache().pathToStoreCachedImage(notUrl)) << notUrl;
  }
}

TEST_F(ImageCacheTest, StoredReplyKeepsHeadersPrivateFilesAndExpiry) {
  const std::string url = "http://h/p/1.gif";
  EXPECT_FALSE(cache().storedResponse(url));
  EXPECT_TRUE(cache().conditionalHeaders(url).empty());
  // Taken before storing, so the expiry, counted from the same moment or later, cannot be below
  // this time plus 600.
  const double before = ResponseCache::now();
  ASSERT_TRUE(cache().storeResponse(url, "GIF89a-body",
                                    StringDict{{"ETag", "\"v1\""},
                                               {"Last-Modified", "Wed, 01 Jan 2025 00:00:00 GMT"},
                                               {"Cache-Control", "max-age=600"},
                                               {"Content-Encoding", "gzip"}}));
  const auto stored = cache().storedResponse(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*platform::AtomicFile::read(stored->bodyPath), "GIF89a-body");
  EXPECT_EQ(modeOf(stored->bodyPath), 0600u);
  EXPECT_EQ(modeOf(*cache().pathToStoreCachedHeaders(url)), 0600u);
  EXPECT_EQ(stored->headers.find("Content-Encoding"), nullptr);  // the stored body is decoded
  EXPECT_GE(stored->expiry, before + 600);
  EXPECT_TRUE(ImageFakeDownloadCache::isFresh(*stored, before));
  // The expiry is the moment of storing plus 600, so the extra 61 seconds leave room for a slow
  // store.
  EXPECT_FALSE(ImageFakeDownloadCache::isFresh(*stored, before + 601 + 60));
  // The stored ETag comes back as If-None-Match and Last-Modified as If-Modified-Since, ready for
  // a revalidating request.
  const StringDict cond = cache().conditionalHeaders(url);
  ASSERT_NE(cond.find("If-None-Match"), nullptr);
  EXPECT_EQ(*cond.find("If-None-Match"), "\"v1\"");
  ASSERT_NE(cond.find("If-Modified-Since"), nullptr);
  EXPECT_EQ(*cond.find("If-Modified-Since"), "Wed, 01 Jan 2025 00:00:00 GMT");
  // Without caching headers a picture is stale at once and so revalidated on its next use.
  ASSERT_TRUE(cache().storeResponse("http://h/p/2.png", "x", StringDict{}));
  EXPECT_FALSE(ImageFakeDownloadCache::isFresh(*cache().storedResponse("http://h/p/2.png"), ResponseCache::now() + 1));
  // A picture whose headers file is gone is not a stored reply.
  fs::remove(*cache().pathToStoreCachedHeaders(url));
  EXPECT_FALSE(cache().storedResponse(url));
}

TEST_F(ImageCacheTest, NotModifiedKeepsThePictureAndRefreshesItsDate) {
  const std::string url = "http://h/p/3.jpg";
  ASSERT_TRUE(cache().storeResponse(url, "jpeg-bytes", StringDict{{"ETag", "\"a\""}}));
  const auto stored = cache().storedResponse(url);
  ASSERT_TRUE(stored);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // A day-old date makes the later update unmistakable: after the renewal the file must be at
  // least 23 hours younger.
  fs::last_write_time(stored->bodyPath, old);
  EXPECT_FALSE(ImageFakeDownloadCache::isFresh(*stored, ResponseCache::now() + 1));

  ASSERT_TRUE(cache().renewExpiry(url, StringDict{{"ETag", "\"b\""}, {"Cache-Control", "max-age=300"}}));
  const auto renewed = cache().storedResponse(url);
  ASSERT_TRUE(renewed);
  EXPECT_EQ(*platform::AtomicFile::read(renewed->bodyPath), "jpeg-bytes");
  EXPECT_TRUE(ImageFakeDownloadCache::isFresh(*renewed, ResponseCache::now() + 200));
  EXPECT_GT(fs::last_write_time(renewed->bodyPath), old + std::chrono::hours(23));
  // The renewal's headers replace stored ones of the same name, so the next conditional request
  // carries the new tag.
  EXPECT_EQ(*cache().conditionalHeaders(url).find("If-None-Match"), "\"b\"");
  // There is nothing to renew for a URL without a stored reply, and that is reported as false.
  EXPECT_FALSE(cache().renewExpiry("http://h/p/none.jpg", StringDict{}));
}

TEST_F(ImageCacheTest, FolderSizesCountsAndClearing) {
  putImage("A.png", 100, 0);
  putImage("A.cachedheaders", 20, 0);
  putImage("B.jpg", 5, 0);
  // 100 + 20 + 5 bytes: headers files add to the size, but not to the image count below.
  EXPECT_EQ(cache().cachedDataSize(), 125);
  EXPECT_EQ(cache().cachedImageCount(), 2u);
  EXPECT_EQ(ImageFileManager::getCacheSize(), 125);
  EXPECT_EQ(cache().pathToFile("B.jpg"), (folder() / "B.jpg").string());
  // A name must be that of an existing file directly in the folder; missing, climbing, empty and
  // absolute names give nothing.
  for (const char* name : {"C.jpg", "../B.jpg", "", "/etc/passwd"}) EXPECT_FALSE(cache().pathToFile(name)) << name;

  std::string error;
  EXPECT_TRUE(cache().clearCache(&error));
  EXPECT_EQ(cache().cachedDataSize(), 0);
  EXPECT_TRUE(fs::is_directory(folder()));

  fs::remove_all(folder());
  // Clearing empties the folder but does not create one, so a missing folder is an error.
  EXPECT_FALSE(cache().clearCache(&error));
  EXPECT_EQ(error, "FailedToTraverseCacheDirectory");
  EXPECT_EQ(ImageFileManager::imageStorageFilePath(), folder().string());  // made again
  EXPECT_EQ(modeOf(folder()), 0700u);
}

// Sets or clears the file system's immutable flag of a file (which even root cannot remove);
// false where the file system or the process's capabilities do not allow it.
bool setImmutable(const fs::path& file, bool on) {
  // Reading access is enough for both flag calls, and an immutable file could not be opened for
  // writing when the flag is to be cleared.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // The other flags are read first and written back unchanged.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

TEST_F(ImageCacheTest, AFileThatCannotBeRemovedEndsTheClearingWithItsError) {
  const fs::path stuck = putImage("STUCK.png", 10, 0);
  if (!setImmutable(stuck, true)) GTEST_SKIP() << "no immutable files here (file system or capabilities)";
  std::string error;
  const bool cleared = cache().clearCache(&error);
  // Cleared before any check, so the sandbox can delete its files whatever the outcome.
  setImmutable(stuck, false);
  EXPECT_FALSE(cleared);
  EXPECT_EQ(error, "FailedToRemoveCacheFile");
  EXPECT_TRUE(fs::exists(stuck));
  EXPECT_TRUE(cache().clearCache(&error));
  EXPECT_FALSE(fs::exists(stuck));
}

TEST_F(ImageCacheTest, RemovingAPictureTakesItsHeadersAlong) {
  const std::string url = "http://h/p/4.png";
  ASSERT_TRUE(cache().storeResponse(url, "png", StringDict{}));
  EXPECT_TRUE(ImageFileManager::fileExistsForResourceAtURL(url));
  ImageFileManager::removeCacheWithUrl(url);
  // The removal runs on the background pool; wait for it with a generous bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The size covers picture and headers together. If the time runs out, the checks below fail
  // instead of the test hanging.
  while (cache().cachedDataSize() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(ImageFileManager::fileExistsForResourceAtURL(url));
  EXPECT_EQ(cache().cachedDataSize(), 0);
}

// Trimming starts at 1000 images or 104857600 bytes and removes 0.6 of the images, rounded down:
// 999 gives 599.4, so 599 go.
TEST_F(ImageCacheTest, SizePolicyRemovesTheOldestSixtyPercent) {
  const struct {
    int images;
    uintmax_t totalBytes;
    int64_t removedImages;
  } cases[] = {
      {1000, 1000, 600},      // the count alone triggers it
      {999, 104857600, 599},  // 100 MiB triggers it
      {999, 104857599, 0},    // one byte less does not
      {1, 104857600, 0},      // 0.6 of one truncates to none
  };
  for (const auto& c : cases) {
    cache().clearCache();
    const uintmax_t each = c.totalBytes / c.images;
    // The first image takes the remainder of the division, so the total is exact to the byte. For
    // 104857600 bytes in 999 images, the others have 104962 bytes and the first 105524.
    const uintmax_t first = c.totalBytes - each * (c.images - 1);
    for (int i = 0; i < c.images; ++i) {
      // Image i is i seconds old, so the oldest have the highest numbers.
      putImage("I" + std::to_string(i) + ".png", i == 0 ? first : each, i);
      // Empty headers files leave the total, and so the threshold under test, untouched.
      if (i % 2 == 0) putImage("I" + std::to_string(i) + ".cachedheaders", 0, i);
    }
    const int64_t removed = ImageFileManager::checkStorageImageDataSize();
    const auto left = cache().allCachedImages();
    EXPECT_EQ(static_cast<int64_t>(left.size()), c.images - c.removedImages) << c.images;
    // The return value is in bytes, not files. Image 0, the one of uneven size, is the youngest
    // and stays, so the removed bytes are a plain multiple.
    EXPECT_EQ(removed, c.removedImages * static_cast<int64_t>(each)) << c.images;
    if (c.removedImages > 0) {
      // The youngest stay; the oldest go with their header files.
      EXPECT_TRUE(fs::exists(folder() / "I0.png"));
      EXPECT_FALSE(fs::exists(folder() / ("I" + std::to_string(c.images - 1) + ".png")));
      EXPECT_FALSE(fs::exists(folder() / ("I" + std::to_string(c.images - 2) + ".cachedheaders")));
      EXPECT_TRUE(fs::exists(folder() / "I0.cachedheaders"));
    }
  }
}

}  // namespace
