#pragma once

#include <cstdint>

class QVMovieFrame;

// The consumer of a microphone's decoded frames (the engine bridge). Called on the render
// threads; the frame belongs to the caller and stays valid only during the call.
class IUserMediaFilter {
 public:
  virtual ~IUserMediaFilter() = default;
  virtual void DrawMediaData(int64_t userId, uint8_t media, const QVMovieFrame* frame, int reserved) = 0;
};
