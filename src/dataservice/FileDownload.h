#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Mutex.h"

class CustomFormRequest;
namespace platform {
class OperationQueue;
}

// One HTTP GET written to a file through a partial file that survives a cancellation, so that a
// later download of the same file goes on from where it stopped: the request then asks for the
// rest (Range) only if the server's copy is still the one the bytes came from (If-Range with the
// ETag, or else the Last-Modified date, that the first answer gave). A server that answers the
// whole file instead (it changed, or it keeps no ranges) starts the partial file afresh. Only a
// complete transfer is moved to the destination.
struct FileDownloadSpec {
  std::string url;
  std::filesystem::path destination;
  // The bytes so far; its validator lies beside it in "<partial>.validator".
  std::filesystem::path partial;
  // A gift animation archive is a few megabytes.
  std::size_t maxBytes = std::size_t{64} << 20;
  int64_t timeOutSeconds = 120;
  // When set, the address of every hop (the first and each redirect's) must pass it, or the
  // download fails before that hop is asked; redirects are then followed here, one hop at a
  // time (at most 5). Unset: libcurl follows redirects to any http or https address. Called on
  // the download's thread.
  std::function<bool(const std::string& url)> mayFetch;
};

enum class FileDownloadOutcome { kFinished, kFailed, kCancelled };

struct FileDownloadResult {
  FileDownloadOutcome outcome = FileDownloadOutcome::kCancelled;
  int httpStatus = 0;
  // The transfer went on from a partial file (206).
  bool resumed = false;
  std::string reason;  // what failed, for the log
};

// A single download run on the calling thread. cancel() from any thread ends it at once; what
// arrived stays in the partial file.
class FileDownload {
 public:
  explicit FileDownload(FileDownloadSpec spec);
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  [[nodiscard]] FileDownloadResult run();
  void cancel();
  [[nodiscard]] const FileDownloadSpec& spec() const { return spec_; }

 private:
  const FileDownloadSpec spec_;
  platform::Mutex lock_;
  bool cancelled_ GUARDED_BY(lock_) = false;
  std::shared_ptr<CustomFormRequest> request_ GUARDED_BY(lock_);
};

// Downloads on a queue of limited width, started in the order they were added.
//
// Threads: add() and cancelAllOperations() from any thread; each download runs on a thread of
// the queue; every `finished` runs on the main thread, once per download (kCancelled for one
// cancelled before or while it ran). Destruction cancels everything, waits for the running
// downloads and joins the threads (not from the main thread while a download waits on it: none
// does).
class FileDownloadQueue {
 public:
  using Finished = std::function<void(const FileDownloadResult&)>;

  explicit FileDownloadQueue(int width);
  ~FileDownloadQueue();
  FileDownloadQueue(const FileDownloadQueue&) = delete;
  FileDownloadQueue& operator=(const FileDownloadQueue&) = delete;

  void add(FileDownloadSpec spec, Finished finished);
  void cancelAllOperations();
  // Downloads queued or running.
  [[nodiscard]] int operationCount() const;

 private:
  platform::Mutex lock_;
  std::vector<std::shared_ptr<FileDownload>> running_ GUARDED_BY(lock_);
  std::unique_ptr<platform::OperationQueue> queue_;
};
