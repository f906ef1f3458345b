#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

// One picture request of the download scheduler and, once delivered, its result.
//
// Threads: the requester fills the request fields on the main thread before queueing the item.
// From then on only the scheduler touches it: a worker writes the result fields between taking
// the item and finishing it; afterwards the item travels to the main thread inside the finish
// notification as a read-only value. Nobody writes an item that has been queued, except its worker.
// The start notification and waitingOperationItem() hand the item out before its result exists:
// read only its request fields there.
struct ImageDownloadOperationItem {
  // ---- Request ---------------------------------------------------------------------------------
  std::string imageUrl;
  // Recorded from the requester; every download goes through the disk cache whatever its value.
  bool needsCache = false;
  // Decode the file into `image` even when nothing new was downloaded.
  bool shouldLoadImageIfNoUpdated = true;
  // Urgent: queued at the head.
  bool shouldStartImmediately = false;
  // Age in seconds after which an existing cache file is revalidated; 0 never revalidates.
  int32_t expireIntervalForLocalImage = 0;
  // The requester, by identity only (never dereferenced): cancelDownloadWithOwner withdraws
  // its waiting items.
  const void* owner = nullptr;
  // Free data of the requester, handed back with the result.
  std::any userData;

  // ---- Result ----------------------------------------------------------------------------------
  // No picture file could be had (or it did not decode).
  bool hasError = false;
  // The file was downloaded now: it did not exist, or the server sent new content.
  bool hasUpdateSinceLastLocal = false;
  platform::graphics::ImageRef image;
  // The cache file of the URL.
  std::string imagePath;
};

using ImageDownloadOperationItemRef = std::shared_ptr<ImageDownloadOperationItem>;
