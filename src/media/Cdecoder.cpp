/*
 * Passes an FFH264Decoder through C functions as an opaque handle. The caller owns what
 * Cdecoder_create returns and must give it to Cdecoder_close exactly once; closing null does
 * nothing.
 */
#include "media/Cdecoder.h"

#include <memory>

#include "media/FFH264Decoder.h"

extern "C" {

void* Cdecoder_create() {
  auto decoder = std::make_unique<FFH264Decoder>();
  if (!decoder->Init()) return nullptr;
  return decoder.release();
}

bool Cdecoder_decode(void* handle, char* data, int length, QVMovieFrame*& out, int*, bool* key) {
  if (!handle || !data) return false;
  return static_cast<FFH264Decoder*>(handle)->Decode(data, length, out, key) == 1;
}

void Cdecoder_close(void* handle) { std::unique_ptr<FFH264Decoder>(static_cast<FFH264Decoder*>(handle)); }

int Cdecode_version() { return 1; }
}
