/*
 * Checks that returned frames and resend records are handed out again instead of being allocated
 * anew. The pool gives back its oldest spare first and drops what exceeds its limit, and the
 * resend manager applies a limit of its own to records. Reuse is proved by comparing addresses.
 */
#include "media/CRtpFramePool.h"

#include <gtest/gtest.h>

#include "media/CResendPackMgr.h"

namespace {

TEST(CRtpFramePool, ReusesTheOldestSpareAndKeepsNoMoreThanItsLimit) {
  CRtpFramePool pool(2);
  auto a = pool.Take(1560);
  auto b = pool.Take(1560);
  auto c = pool.Take(1560);
  // Saved before Give moves the owners away, leaving a and b empty.
  CRtpDataFrame* first = a.get();
  CRtpDataFrame* second = b.get();
  pool.Give(std::move(a));
  pool.Give(std::move(b));
  pool.Give(std::move(c));  // over the limit: destroyed
  EXPECT_EQ(pool.Take(1560).get(), first);
  EXPECT_EQ(pool.Take(1560).get(), second);
  EXPECT_NE(pool.Take(1560), nullptr);  // none left: a new one
}

TEST(CRtpFramePool, ASpareTooSmallIsReplacedByAFrameOfTheSizeAsked) {
  CRtpFramePool pool(5);
  pool.Give(pool.Take(100));
  auto frame = pool.Take(1576);
  ASSERT_NE(frame, nullptr);
  EXPECT_GE(frame->GetCapacity(), 1576);
}

TEST(CResendPackMgr, RecordsComeBackUpToTheLimitAndTheCallersPointerIsCleared) {
  CResendPackMgr records;
  records.SetLimit(1);
  auto a = records.MallocResendPackInfo();
  auto b = records.MallocResendPackInfo();
  ASSERT_TRUE(a && b);
  EXPECT_GE(a->packet.GetCapacity(), 1560);
  STRU_RESEND_PACKET_INFO* kept = a.get();
  records.FreeResendPackInfo(a);
  // The limit of 1 is already used up by a, so this record is not kept.
  records.FreeResendPackInfo(b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(records.MallocResendPackInfo().get(), kept);
}

}  // namespace
