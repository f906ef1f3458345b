/*
 * Forwards tasks to the platform layer's main run loop or global background queue. onMain()
 * decides by isMainThread(), which asks the same run loop that toMain() posts to.
 */
#include "dataservice/Dispatch.h"

#include "platform/DispatchQueue.h"
#include "platform/RunLoop.h"

void Dispatch::toMain(std::function<void()> task) { platform::RunLoop::main().postAsync(std::move(task)); }

void Dispatch::onMain(std::function<void()> task) {
  if (isMainThread()) {
    task();
  } else {
    toMain(std::move(task));
  }
}

void Dispatch::toBackground(std::function<void()> task) { platform::DispatchQueue::global().async(std::move(task)); }

bool Dispatch::isMainThread() { return platform::RunLoop::main().isMainThread(); }
