#pragma once

class QVMovieFrame;

// C entry points of the H.264 decoder, bound by CH264Codec when it opens for decoding.
extern "C" {
void* Cdecoder_create();
bool Cdecoder_decode(void* handle, char* data, int length, QVMovieFrame*& out, int* ignored, bool* key);
void Cdecoder_close(void* handle);
int Cdecode_version();
}
