#include "platform/TestMainLoop.h"

namespace platform {

TestMainLoop::TestMainLoop(ClockMode mode) {
  // Whatever an earlier test left behind (a loop bound elsewhere, queued work) goes first.
  RunLoop::main().reset();
  RunLoop::main().bindCurrentThread(mode);
}

TestMainLoop::~TestMainLoop() { RunLoop::main().reset(); }

}  // namespace platform
