/*
 * Checks the reference counting of QVObject and the buffers and movie frames built on it. An
 * object starts with one reference owned by its creator; retain adds one, release drops one, and
 * the last release destroys it. Each test therefore ends an object with release rather than
 * delete. A YUV frame takes over the creator's reference to the planes put into it and drops it
 * when it is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"

namespace {

class Probe : public QVObject {
 public:
  explicit Probe(bool& destroyed) : destroyed_(destroyed) {}

 protected:
  // Protected, so a test cannot delete a probe directly; destruction has to come through release.
  // The flag lives in the test and can be read after the object is gone.
  ~Probe() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(QVObject, ReleaseOfLastReferenceDestroys) {
  bool destroyed = false;
  auto* probe = new Probe(destroyed);
  // The count goes from 1 to 2 and the same pointer comes back, so two releases are needed below.
  EXPECT_EQ(probe->retain(), probe);
  probe->release();
  EXPECT_FALSE(destroyed);
  probe->release();
  EXPECT_TRUE(destroyed);
}

TEST(QVObject, CountsSurviveConcurrentRetainAndRelease) {
  bool destroyed = false;
  auto* probe = new Probe(destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([probe] {
      // The creator's reference is held throughout, so the count never properly reaches zero in
      // the threads. A lost update among the 40000 pairs could destroy the probe early or leave it
      // alive after the last release.
      for (int i = 0; i < 10000; ++i) {
        probe->retain();
        probe->release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(destroyed);
  probe->release();
  EXPECT_TRUE(destroyed);
}

TEST(CQVDataBuf, CopiesSourceIntoPoolBytes) {
  const char text[] = "sixteen bytes!!";
  // The 15 characters and the terminating zero make 16 bytes, all of which are copied.
  auto* buf = new CQVDataBuf(text, sizeof text);
  ASSERT_NE(buf->GetBuffer(), nullptr);
  EXPECT_EQ(buf->GetLength(), static_cast<int>(sizeof text));
  EXPECT_EQ(std::memcmp(buf->GetBuffer(), text, sizeof text), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buf->GetBuffer()) % 16, 0u);
  buf->release();

  // A negative length is treated as 0, and the null source is accepted.
  auto* negative = new CQVDataBuf(nullptr, -5);
  EXPECT_EQ(negative->GetLength(), 0);
  negative->release();
}

TEST(QVMovieFrame, DefaultsOfEachKind) {
  auto* audio = new QVAudioFrame;
  EXPECT_EQ(audio->mediaType, 0);
  EXPECT_EQ(audio->data, nullptr);
  auto* yuv = new QVVideoFrameYUV;
  EXPECT_EQ(yuv->mediaType, 1);
  EXPECT_EQ(yuv->pixelFormat, 1);
  EXPECT_EQ(yuv->width, 0u);
  auto* rgb = new QVVideoFrameRGB;
  EXPECT_EQ(rgb->pixelFormat, 0);
  EXPECT_EQ(rgb->stride, 0);
  // The video frames never got any planes, so these releases also cover destruction with nothing
  // to drop.
  audio->release();
  yuv->release();
  rgb->release();
}

TEST(QVMovieFrame, YuvFrameReleasesItsPlanesButNotOtherHoldersReferences) {
  auto* frame = new QVVideoFrameYUV;
  frame->width = 320;
  frame->height = 240;
  // A null source with a positive length still gives a writable buffer of that size. Each chroma
  // plane has half the width and height: 160 × 120 = 19200 bytes, a quarter of the luma's 76800.
  frame->luma = new CQVDataBuf(nullptr, 320 * 240);
  frame->chromaB = new CQVDataBuf(nullptr, 160 * 120);
  frame->chromaR = new CQVDataBuf(nullptr, 160 * 120);
  EXPECT_EQ(frame->luma->GetLength(), 76800);
  EXPECT_EQ(frame->chromaB->GetLength(), 19200);
  EXPECT_EQ(frame->chromaR->GetLength(), 19200);

  CQVDataBuf* kept = frame->luma;
  kept->retain();
  std::memset(kept->GetBuffer(), 0x5A, 76800);
  frame->release();
  // The luma plane outlives the frame because we hold a reference; writing all of it is
  // still valid (the address sanitizer would flag a freed block).
  std::memset(kept->GetBuffer(), 0x11, 76800);
  EXPECT_EQ(kept->GetBuffer()[76799], 0x11);
  kept->release();
}

}  // namespace
