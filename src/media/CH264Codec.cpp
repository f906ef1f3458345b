/*
 * Drives the H.264 decoder through function pointers that are filled in by Open and cleared by
 * Close. SetFrameInfo must come before Open, which checks the colour space, and DeCodec uses the
 * stored sizes.
 */
#include "media/CH264Codec.h"

#include "media/Cdecoder.h"
#include "media/MediaTrace.h"

CH264Codec::CH264Codec() { m_codecId = 26; }

CH264Codec::~CH264Codec() { Close(); }

void CH264Codec::SetFrameInfo(short width, short height, short colorSpace, int fps) {
  m_sVideoWidth = width;
  m_sVideoHeight = height;
  m_sColorSpace = colorSpace;
  m_iVideoFps = fps;
  // Rounds up to whole 16-line macroblocks: 360 gives 375 / 16 = 23, then 23 * 16 = 368.
  m_sAdjustVideoHeight = static_cast<int16_t>((height + 15) / 16 * 16);
  MEDIA_TRACE(1, "CH264Codec::SetFrameInfo: m_sVideoWidth:" << m_sVideoWidth << " m_sVideoHeight:" << m_sVideoHeight
                                                            << " m_sColorSpace:" << m_sColorSpace);
}

bool CH264Codec::Open(bool encode) {
  if (m_sColorSpace != 24) return false;
  // Opening for encoding succeeds without setting decode_, so DeCodec refuses afterwards.
  if (encode) return true;
  create_ = &Cdecoder_create;
  close_ = &Cdecoder_close;
  decode_ = &Cdecoder_decode;
  version_ = &Cdecode_version;
  newDecoder_ = version_() > 0;
  handle_ = create_();
  if (!handle_) {
    MEDIA_TRACE(1, "CH264Codec::Open: the decoder could not be made");
    Close();
    return false;
  }
  return true;
}

void CH264Codec::Close() {
  // Makes a second Close harmless, such as the destructor's after an explicit one.
  if (!handle_ && !create_) return;
  if (handle_ && close_) close_(handle_);
  MEDIA_TRACE(0, "CH264Codec::Close:Codec Closed!");
  handle_ = nullptr;
  create_ = nullptr;
  close_ = nullptr;
  decode_ = nullptr;
  version_ = nullptr;
}

bool CH264Codec::DeCodec(const char* data, unsigned length, QVMovieFrame*& out, unsigned capacity, unsigned& outLength,
                         bool mark) {
  if (!(m_sVideoWidth <= 800 || newDecoder_) || !decode_) {
    MEDIA_TRACE(1, "CH264Codec::DeCodec: no decoder for width " << m_sVideoWidth);
    return false;
  }
  outLength = capacity;
  // A local copy, because the decoder takes a pointer to the flag; whatever it writes there does
  // not reach the caller.
  bool key = mark;
  if (!decode_(handle_, const_cast<char*>(data), static_cast<int>(length), out, nullptr, &key)) {
    outLength = 0;
    return false;
  }
  if (m_sAdjustVideoHeight != m_sVideoHeight) {
    // For 640 x 360 at 24 bits this is 360 * 640 * 24 / 8 = 691200 bytes.
    outLength = static_cast<unsigned>(m_sVideoHeight) * static_cast<unsigned>(m_sVideoWidth) *
                static_cast<unsigned>(m_sColorSpace) / 8;
  }
  return true;
}
