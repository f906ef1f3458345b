/*
 * Sets the contract between a decoder manager and its codec: Open, then frame calls, then Close,
 * with optional operations defaulted.
 */
#pragma once

#include <cstdint>

class QVMovieFrame;

// A codec of the engine; this client only decodes.
class CCodec {
 public:
  // Virtual because CDeCodecMgr deletes its codec through a pointer to this base.
  virtual ~CCodec() = default;
  virtual bool Open(bool encode) = 0;
  virtual void Close() = 0;
  virtual bool DeCodec(const char* data, unsigned length, QVMovieFrame*& out, unsigned capacity, unsigned& outLength,
                       bool mark) = 0;
  virtual bool EnCodec(const char* data, unsigned length, char* out, unsigned capacity, unsigned& outLength,
                       bool& key) = 0;
  virtual bool InterpolateFrame(char*, unsigned&) { return false; }
  virtual void SetCodecQuality(unsigned short) {}

  uint8_t m_codecId = 0;
};
