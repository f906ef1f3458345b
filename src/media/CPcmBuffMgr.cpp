/*
 * Drains the channel, releasing each frame, until a read produces nothing, so one call catches up
 * on several due frames.
 */
#include "media/CPcmBuffMgr.h"

#include "media/CRecvChannel.h"
#include "media/QVMovieFrame.h"

bool CPcmBuffMgr::ReadFrame(char*, unsigned, unsigned& delivered) {
  delivered = 0;
  if (!m_pChannel) return false;
  for (;;) {
    QVMovieFrame* frame = nullptr;
    unsigned length = 0;
    const bool produced = m_pChannel->ReadFrame(frame, kPullCapacity, length);
    if (frame) frame->release();  // the media hook retained what it keeps
    if (!produced) break;
  }
  return false;
}
