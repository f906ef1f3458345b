/*
 * Fetches an address by way of side files: the partial bytes, the validator that names the server
 * copy they came from, and an incoming file that takes each reply's body. run() asks for the
 * missing rest when it has both bytes and validator, lets the status decide whether the incoming
 * body is appended, replaces the partial file or is dropped, and moves a complete file into place.
 * cancel() meets run() only through the flag and the request pointer under lock_. The queue wraps
 * each download in an operation and posts its result to the main thread.
 */
#include "dataservice/FileDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <system_error>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/Dispatch.h"
#include "dataservice/StringDict.h"
#include "platform/Log.h"
#include "platform/Operation.h"
#include "platform/OperationQueue.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpPartialContent = 206;
constexpr int kHttpRangeNotSatisfiable = 416;
// As many as libcurl follows for the other requests.
constexpr int kMaxRedirects = 5;

// The suffix is added to the whole name, so "a.zip.part" gives "a.zip.part.validator" in the same
// directory. The incoming file lies there too, which lets run() rename it over the partial file.
fs::path validatorPath(const fs::path& partial) { return fs::path(partial.string() + ".validator"); }
fs::path incomingPath(const fs::path& partial) { return fs::path(partial.string() + ".incoming"); }

// lowerName must already be in lower case, as only the stored names are lowered. The cast to
// unsigned char is needed because std::tolower is undefined for negative values.
std::optional<std::string> headerOf(const StringDict& headers, const std::string& lowerName) {
  for (const auto& [name, value] : headers) {
    std::string lower = name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == lowerName) return value;
  }
  return std::nullopt;
}

// What names this copy of the file for If-Range: a strong ETag, else the Last-Modified date
// (a weak ETag may not be used for ranges).
std::optional<std::string> validatorOf(const StringDict& headers) {
  // A tag of W/"5" is passed over for the date, while "5" is returned with its quotes, the form
  // If-Range needs.
  if (auto etag = headerOf(headers, "etag"); etag && !etag->empty() && etag->rfind("W/", 0) != 0) return etag;
  if (auto date = headerOf(headers, "last-modified"); date && !date->empty()) return date;
  return std::nullopt;
}

std::optional<std::string> readValidator(const fs::path& partial) {
  std::ifstream in(validatorPath(partial));
  std::string line;
  if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
  // A header value never carries a line break (the request would refuse it anyway).
  if (line.find('\r') != std::string::npos) return std::nullopt;
  return line;
}

// The two files go together, because neither can be used for a resume without the other. A file
// that is not there is no error.
void forgetPartial(const fs::path& partial) {
  std::error_code ec;
  fs::remove(partial, ec);
  fs::remove(validatorPath(partial), ec);
}

// A failed append may leave some of the bytes in `to`, so its length no longer serves as a range
// offset; run() answers false by forgetting the partial file.
bool appendFile(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::app);
  if (!in || !out) return false;
  out << in.rdbuf();
  return static_cast<bool>(out);
}

// "bytes <first>-<last>/<total>": whether the range starts at `offset`.
bool rangeStartsAt(const StringDict& headers, uintmax_t offset) {
  const auto range = headerOf(headers, "content-range");
  if (!range) return false;
  // The dash matters: for offset 100 the text "bytes 100-" does not match a reply of "bytes
  // 1000-1999/2000", which "bytes 100" would.
  const std::string expected = "bytes " + std::to_string(offset) + "-";
  return range->rfind(expected, 0) == 0;
}

FileDownloadResult result(FileDownloadOutcome outcome, int status, std::string reason, bool resumed = false) {
  FileDownloadResult r;
  r.outcome = outcome;
  r.httpStatus = status;
  r.reason = std::move(reason);
  r.resumed = resumed;
  return r;
}

}  // namespace

FileDownload::FileDownload(FileDownloadSpec spec) : spec_(std::move(spec)) {}

// The copied pointer keeps the request alive if run() drops its own meanwhile, and cancelling
// outside the lock leaves run() free to take lock_.
void FileDownload::cancel() {
  std::shared_ptr<CustomFormRequest> request;
  {
    platform::MutexLock lock(lock_);
    cancelled_ = true;
    request = request_;
  }
  if (request) request->cancel();
}

// cancelled_ is never reset, so a run() that follows cancel() stops before its request starts.
FileDownloadResult FileDownload::run() {
  std::error_code ec;
  fs::create_directories(spec_.partial.parent_path(), ec);
  const auto have = fs::is_regular_file(spec_.partial, ec) ? fs::file_size(spec_.partial, ec) : uintmax_t{0};
  std::optional<std::string> validator = have > 0 ? readValidator(spec_.partial) : std::nullopt;
  // This also clears a validator that was left without bytes.
  if (!validator) forgetPartial(spec_.partial);  // bytes nobody can vouch for are not resumed
  const bool resuming = validator.has_value();

  StringDict headers;
  if (resuming) {
    // With 1000 bytes held, numbered 0 to 999, this asks for "bytes=1000-", the first missing byte
    // onward.
    headers.set("Range", "bytes=" + std::to_string(have) + "-");
    headers.set("If-Range", *validator);
  }

  // The body gets a file of its own because the handling depends on the status: a 206 body extends
  // the partial file, a 200 body replaces it, and an error page must touch neither.
  const fs::path incoming = incomingPath(spec_.partial);
  const int fd = ::open(incoming.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return result(FileDownloadOutcome::kFailed, 0, "the partial file cannot be written");
  // For use only while fd is open, as it closes it. The partial file and its validator stay as
  // they were; just the incoming file is dropped.
  const auto giveUp = [&](FileDownloadOutcome outcome, int status, std::string reason) {
    ::close(fd);
    fs::remove(incoming, ec);
    return result(outcome, status, std::move(reason));
  };
  std::string url = spec_.url;
  std::shared_ptr<CustomFormRequest> request;
  // hop counts the redirects already taken. A redirect in answer to hop 5 gives up, so at most six
  // requests go out.
  for (int hop = 0;; ++hop) {
    if (spec_.mayFetch && !spec_.mayFetch(url)) {
      // The status is that of the redirect that led here, or 0 when the first address is refused.
      return giveUp(FileDownloadOutcome::kFailed, request ? request->responseStatusCode() : 0,
                    hop == 0 ? "the address may not be fetched" : "a redirect to an address that may not be fetched");
    }
    request = CustomFormRequest::requestWithURL(url, 0, spec_.timeOutSeconds);
    // The range headers go with each hop, since the server that finally answers is the one that
    // must see them.
    request->addRequestHeaderDict(headers);
    request->setMaxReplyBytes(spec_.maxBytes);
    request->setFollowsRedirects(!spec_.mayFetch);
    request->setBodyWriter([fd](std::string_view piece) {
      // write() may take only part of a piece, so the rest is offered again until nothing is left.
      while (!piece.empty()) {
        const ssize_t n = ::write(fd, piece.data(), piece.size());
        if (n < 0) return false;
        piece.remove_prefix(static_cast<size_t>(n));
      }
      return true;
    });
    {
      platform::MutexLock lock(lock_);
      // The check and the publishing of the request share one lock: an earlier cancel() is seen
      // here, a later one finds request_ and cancels it.
      if (cancelled_) return giveUp(FileDownloadOutcome::kCancelled, 0, "cancelled");
      request_ = request;
    }
    request->startSynchronous();
    {
      platform::MutexLock lock(lock_);
      // From here cancel() finds no request and just sets the flag, which only a further hop
      // reads.
      request_.reset();
    }
    const int hopStatus = request->responseStatusCode();
    // A 3xx that names no address to go on to is taken as the final answer and fails below by its
    // status.
    const bool redirected = request->failure() == CustomFormRequest::Failure::None && hopStatus >= 300 &&
                            hopStatus < 400 && !request->redirectUrl().empty();
    if (!spec_.mayFetch || !redirected) break;
    if (hop == kMaxRedirects) return giveUp(FileDownloadOutcome::kFailed, hopStatus, "too many redirects");
    // A redirect's own body is no part of the file.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
      return giveUp(FileDownloadOutcome::kFailed, hopStatus, "the partial file cannot be written");
    }
    url = request->redirectUrl();
  }
  ::close(fd);

  const int status = request->responseStatusCode();
  const auto& replyHeaders = request->responseHeaders();
  // What arrived is kept whether or not the transfer ended, so a later download goes on from it.
  bool resumed = false;
  // The offset is checked because bytes from anywhere else would corrupt the file; such a 206
  // falls to the last branch, which drops the partial file.
  if (status == kHttpPartialContent && resuming && rangeStartsAt(replyHeaders, have)) {
    resumed = true;
    if (!appendFile(incoming, spec_.partial)) forgetPartial(spec_.partial);
  } else if (status == kHttpOk) {
    fs::rename(incoming, spec_.partial, ec);
    // The validator must change with the bytes. The old one would vouch for a copy that has been
    // replaced, and with none the next run starts from the first byte.
    if (auto fresh = validatorOf(replyHeaders)) {
      std::ofstream(validatorPath(spec_.partial), std::ios::trunc) << *fresh << "\n";
    } else {
      fs::remove(validatorPath(spec_.partial), ec);
    }
  } else if (status == kHttpRangeNotSatisfiable || status == kHttpPartialContent) {
    forgetPartial(spec_.partial);  // a range the file no longer has, or one we did not ask for
  }
  // After the rename nothing is left to remove; after an append or an error reply this drops the
  // body.
  fs::remove(incoming, ec);

  switch (request->failure()) {
    case CustomFormRequest::Failure::None:
      break;
    case CustomFormRequest::Failure::RequestCancelled:
      return result(FileDownloadOutcome::kCancelled, status, "cancelled", resumed);
    case CustomFormRequest::Failure::ReplyTooLarge:
      // Bytes kept past the limit would only be resumed into the same failure.
      forgetPartial(spec_.partial);
      return result(FileDownloadOutcome::kFailed, status, "the file is too large", resumed);
    case CustomFormRequest::Failure::RequestTimedOut:
      return result(FileDownloadOutcome::kFailed, status,
                    "the transfer timed out after " + std::to_string(spec_.timeOutSeconds) + " s", resumed);
    default:
      return result(FileDownloadOutcome::kFailed, status, "the transfer failed", resumed);
  }
  // resumed stands for a 206 whose range matched; any other 206 fails here. A 404 or 500 fails
  // too, but leaves the partial file for a later run.
  if (status != kHttpOk && !resumed) {
    return result(FileDownloadOutcome::kFailed, status, "HTTP status " + std::to_string(status));
  }
  // The limit given to the request concerns one reply, while a resumed file is a sum: 40 MiB held
  // and 30 MiB received exceed the default 64 MiB. A maxBytes of 0 turns this check off.
  if (spec_.maxBytes > 0 && fs::file_size(spec_.partial, ec) > spec_.maxBytes) {
    forgetPartial(spec_.partial);
    return result(FileDownloadOutcome::kFailed, status, "the file is too large", resumed);
  }
  fs::create_directories(spec_.destination.parent_path(), ec);
  fs::remove(spec_.destination, ec);
  // Each call sets ec anew, so the test below sees the rename's error and not that of an earlier
  // step.
  fs::rename(spec_.partial, spec_.destination, ec);
  if (ec) {
    // Another file system: copy, then drop the partial file.
    fs::copy_file(spec_.partial, spec_.destination, fs::copy_options::overwrite_existing, ec);
    if (ec) return result(FileDownloadOutcome::kFailed, status, "the file cannot be moved into place", resumed);
  }
  // After the rename this removes just the validator, after the copy the partial file as well.
  forgetPartial(spec_.partial);
  return result(FileDownloadOutcome::kFinished, status, {}, resumed);
}

namespace {

FileDownloadResult notStarted() {
  FileDownloadResult r;
  r.outcome = FileDownloadOutcome::kCancelled;
  r.reason = "cancelled before it started";
  return r;
}

// One queued download: its result defaults to "cancelled before it started", which is what a
// download that never started reports.
class DownloadOperation : public platform::Operation {
 public:
  explicit DownloadOperation(std::shared_ptr<FileDownload> download) : download_(std::move(download)) {}
  FileDownloadResult result = notStarted();

 protected:
  void main() override {
    if (isCancelled()) return;
    // run() does not look at isCancelled(); once it has begun, only FileDownload::cancel() ends it
    // early.
    result = download_->run();
  }

 private:
  std::shared_ptr<FileDownload> download_;
};

}  // namespace

FileDownloadQueue::FileDownloadQueue(int width) : queue_(std::make_unique<platform::OperationQueue>(width)) {}

// The completions use `this`, lock_ and running_, so the queue has to be gone before those members
// are destroyed.
FileDownloadQueue::~FileDownloadQueue() {
  cancelAllOperations();
  queue_.reset();  // waits for the running downloads, which the cancellation ended
}

void FileDownloadQueue::add(FileDownloadSpec spec, Finished finished) {
  auto download = std::make_shared<FileDownload>(std::move(spec));
  auto operation = std::make_shared<DownloadOperation>(download);
  {
    platform::MutexLock lock(lock_);
    // Entered before it is queued, so that the completion finds it to erase however soon it runs.
    // running_ therefore holds waiting downloads too.
    running_.push_back(download);
  }
  // The completion runs once, after main() or instead of it; the operation outlives it.
  std::weak_ptr<DownloadOperation> weakOperation = operation;
  // The operation keeps this callable, so a strong pointer back to the operation would hold both
  // alive for good.
  operation->setCompletion([this, download, weakOperation, finished = std::move(finished)] {
    {
      platform::MutexLock lock(lock_);
      std::erase(running_, download);
    }
    const auto op = weakOperation.lock();
    FileDownloadResult r = op ? op->result : FileDownloadResult{};
    if (r.outcome != FileDownloadOutcome::kFinished) {
      platform::Log::info("download of %s: %s", download->spec().url.c_str(), r.reason.c_str());
    }
    // The result is copied into the posted task, as the operation may be gone when the main thread
    // gets to it.
    if (finished) Dispatch::toMain([finished, r] { finished(r); });
  });
  queue_->addOperation(operation);
}

void FileDownloadQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<FileDownload>> running;
  {
    platform::MutexLock lock(lock_);
    // Working on a copy leaves lock_ free during the cancels below, since completions take it as
    // well.
    running = running_;
  }
  // This reaches operations that have not begun, whose main() then returns at once; the loop after
  // it ends the transfers already under way.
  if (queue_) queue_->cancelAllOperations();
  for (const auto& download : running) download->cancel();
}

int FileDownloadQueue::operationCount() const { return queue_ ? queue_->operationCount() : 0; }
