#pragma once

#include <cstdint>
#include <memory>

class QVMovieFrame;

// A decoded picture as the decoder holds it: three planes with their line strides.
// Valid until the next call into the decoder.
struct YuvPictureView {
  int width = 0;
  int height = 0;
  const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
  bool keyFrame = false;
};

// H.264 decoding of whole access units (Annex B, SPS/PPS in band) into YUV 4:2:0 planes.
class FFH264Decoder {
 public:
  FFH264Decoder();
  ~FFH264Decoder();
  FFH264Decoder(const FFH264Decoder&) = delete;
  FFH264Decoder& operator=(const FFH264Decoder&) = delete;

  // Opens the decoder; false when it is already open or cannot be opened.
  bool Init();
  // Decodes one access unit; true when it produced a picture, which `picture` then describes.
  bool DecodePicture(const char* data, int length, YuvPictureView& picture);
  // Decodes one access unit into a new frame (one reference, owned by the caller): the
  // decoder's own picture when its rows are packed, else a packed copy.
  // Returns 1 with a frame, 0 otherwise; `key` tells whether the picture is an I picture.
  int Decode(const char* data, int length, QVMovieFrame*& out, bool* key);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct AVFrame;

// A frame that borrows the decoder's picture (`decoded`, whose planes `picture` describes)
// without a copy, holding a reference to it; null unless its rows are already packed.
QVMovieFrame* LendYuvFrame(const YuvPictureView& picture, const AVFrame* decoded);

// Packs a picture into a new frame: planes of W x H and ceil(W/2) x ceil(H/2) bytes, rows
// without gaps. Null when the picture has no luma or an unusable size.
QVMovieFrame* BuildYuvFrame(const YuvPictureView& picture);
