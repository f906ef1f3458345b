#pragma once

#include <memory>

#include "dataservice/ImageDownloadOperationItem.h"
#include "platform/Operation.h"

class ImageDownloadQueue;

// One worker of the picture scheduler: takes items one at a time, announces each on the main
// thread (and waits for that), makes sure the URL's picture is in the disk cache (downloading or
// revalidating it when needed), decodes it and hands the item back. Ends by itself after the
// queue's idle polls found nothing, or when cancelled.
//
// Threads: main() runs on an operation queue thread; nothing else of it is called.
class ImageDownloadOperation : public platform::Operation {
 public:
  explicit ImageDownloadOperation(std::shared_ptr<ImageDownloadQueue> queue) : queue_(std::move(queue)) {}

  // The operation's completion (on its queue thread, after main() or instead of it when it was
  // cancelled before starting): a worker that did not end through the idle rule leaves the
  // queue's live count here.
  void leavePoolIfStillCounted();

 protected:
  void main() override;

 private:
  void load(ImageDownloadOperationItem& item);
  void download(ImageDownloadOperationItem& item, bool existed, platform::graphics::ImageRef& fresh);

  std::shared_ptr<ImageDownloadQueue> queue_;
  bool leftPool_ = false;  // main() and then the completion, on the same thread in turn
};
