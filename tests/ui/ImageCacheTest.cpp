// Decoded pictures shared by file: decoded once, decoded anew when the file changes, bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/ImageCache.h"
#include "support/TestSupport.h"

namespace graphics = platform::graphics;

namespace {

// A side x side PNG of one opaque grey.
std::filesystem::path writeGrey(const std::filesystem::path& path, int side, uint8_t level) {
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, level);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  EXPECT_TRUE(graphics::Image::fromRGBA(side, side, rgba, 1)->writePNG(path));
  return path;
}

double greyOf(const graphics::ImageRef& picture) { return picture->pixelAt(0, 0).r * 255; }

}  // namespace

TEST(ImageCache, DecodesAFileOnceAndAgainWhenItChanges) {
  testsupport::TempDir dir;
  const auto file = writeGrey(dir.path() / "a.png", 4, 200);
  graphics::ImageCache cache(1 << 20);
  const auto first = cache.pictureOfFile(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.pictureOfFile(file), first) << "the kept picture itself";
  EXPECT_EQ(cache.picturesHeld(), 1u);
  EXPECT_EQ(cache.bytesHeld(), 4u * 4 * 4);

  // Another picture of the same size in the same file, stamped a second later.
  const auto stamped = std::filesystem::last_write_time(file);
  writeGrey(file, 4, 10);
  std::filesystem::last_write_time(file, stamped + std::chrono::seconds(1));
  const auto second = cache.pictureOfFile(file);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_NEAR(greyOf(second), 10, 0.5);
  EXPECT_NEAR(greyOf(first), 200, 0.5) << "a caller's picture stays as it was";
  EXPECT_EQ(cache.picturesHeld(), 1u);
  EXPECT_EQ(cache.bytesHeld(), 4u * 4 * 4);
}

TEST(ImageCache, TheLeastRecentlyAskedForGoFirst) {
  testsupport::TempDir dir;
  // 8 x 8 pictures of 256 bytes; four fit the bound.
  graphics::ImageCache cache(1024);
  std::vector<std::filesystem::path> files(5);
  for (size_t i = 0; i < files.size(); ++i)
    files[i] = writeGrey(dir.path() / (std::to_string(i) + ".png"), 8, uint8_t(i));
  std::vector<graphics::ImageRef> kept(4);
  for (size_t i = 0; i < kept.size(); ++i) kept[i] = cache.pictureOfFile(files[i]);
  EXPECT_EQ(cache.pictureOfFile(files[0]), kept[0]);  // 0 is now the most recent, 1 the least
  ASSERT_TRUE(cache.pictureOfFile(files[4]));
  EXPECT_EQ(cache.picturesHeld(), 4u);
  EXPECT_EQ(cache.bytesHeld(), 1024u);
  for (size_t i : {0, 2, 3}) EXPECT_EQ(cache.pictureOfFile(files[i]), kept[i]) << "kept " << i;
  EXPECT_NE(cache.pictureOfFile(files[1]), kept[1]) << "1 went and is decoded anew";
}

TEST(ImageCache, KeepsNeitherLargePicturesNorFailures) {
  testsupport::TempDir dir;
  graphics::ImageCache cache(1024);
  // 16 x 16 is 1024 bytes: over a quarter of the bound, so handed out but not kept.
  const auto large = writeGrey(dir.path() / "large.png", 16, 7);
  const auto first = cache.pictureOfFile(large);
  ASSERT_TRUE(first);
  EXPECT_NE(cache.pictureOfFile(large), first);
  EXPECT_EQ(cache.picturesHeld(), 0u);

  const auto later = dir.path() / "later.png";
  EXPECT_FALSE(cache.pictureOfFile(later)) << "missing";
  EXPECT_FALSE(cache.pictureOfFile(dir.path())) << "a folder";
  std::ofstream(later) << "not a picture";
  EXPECT_FALSE(cache.pictureOfFile(later));
  writeGrey(later, 2, 9);
  const auto decoded = cache.pictureOfFile(later);
  ASSERT_TRUE(decoded) << "a file that decodes now is read now";
  EXPECT_NEAR(greyOf(decoded), 9, 0.5);
}

TEST(ImageCache, AFileRewrittenWithTheSameBytesKeepsItsPicture) {
  testsupport::TempDir dir;
  const auto file = writeGrey(dir.path() / "page.png", 16, 120);
  graphics::ImageCache cache(1 << 20);
  const auto first = cache.pictureOfFile(file);
  ASSERT_TRUE(first);
  std::vector<char> bytes(std::filesystem::file_size(file));
  std::ifstream(file, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));

  // A download rewrites the file with the bytes it had, stamped later: nothing to decode.
  const auto stamped = std::filesystem::last_write_time(file);
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  std::filesystem::last_write_time(file, stamped + std::chrono::seconds(2));
  EXPECT_EQ(cache.pictureOfFile(file), first);
  EXPECT_EQ(cache.pictureOfFile(file), first) << "the new stamp is kept";
  EXPECT_EQ(cache.picturesHeld(), 1u);

  // Other bytes of the same length under a later stamp are another picture.
  writeGrey(file, 16, 30);
  std::filesystem::last_write_time(file, stamped + std::chrono::seconds(4));
  const auto changed = cache.pictureOfFile(file);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed, first);
  EXPECT_NEAR(greyOf(changed), 30, 0.5);

  // A file emptied under a new stamp gives nothing and is forgotten.
  std::ofstream(file, std::ios::binary | std::ios::trunc).flush();
  std::filesystem::last_write_time(file, stamped + std::chrono::seconds(6));
  EXPECT_FALSE(cache.pictureOfFile(file));
  EXPECT_EQ(cache.picturesHeld(), 0u);
}
