#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/PeerHost.h"
#include "platform/Mutex.h"

namespace peers {

// The loopback HTTP service: answers on 127.0.0.1 what each test scripts per path, and
// records what it was asked. Runnable as the demo's service (installDemoService).
class HttpServicePeer : public Peer {
 public:
  struct Reply {
    int status = 200;
    std::string body = R"({"state":"0","message":"","content":{}})";
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    // When set, the reply carries this ETag and a request whose If-None-Match equals it
    // gets 304 without a body.
    std::string etag;
    // Declares a longer body than it sends, then drops the connection.
    bool truncate = false;
    // When set, the body goes out one byte per interval, and then spaces follow at the
    // same pace for as long as the client listens: a reply that never ends.
    std::chrono::milliseconds dripEvery{0};
    // Sent in chunks, without a declared length.
    bool chunked = false;
  };

  // One request as the service saw it.
  struct Seen {
    std::string method;
    std::string path;
    std::string query;  // the raw query text, without "?"
    std::string body;
    std::string contentType;
    std::map<std::string, std::string> headers;  // names in lower case
    std::map<std::string, std::string> params;   // query or form fields, decoded
    std::map<std::string, std::string> files;    // multipart parts by name
    // The client's end of the connection: requests with equal ports came over one connection.
    int remotePort = 0;
  };

  HttpServicePeer();
  // An HTTPS service with the given certificate and key files (PEM).
  HttpServicePeer(const std::string& certFile, const std::string& keyFile);
  ~HttpServicePeer() override;

  std::string name() const override { return "http"; }
  uint16_t port() const override { return port_; }
  void stop() override;
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;  // "https://..." for an HTTPS service

  // The reply for a path (with its leading "/"); unscripted paths get the default.
  void setReply(const std::string& path, Reply reply);
  // The reply scripted for a path (the default when none): a handler of the same path may
  // start from it.
  Reply scriptedReply(const std::string& path) const;
  void setDefaultReply(Reply reply);
  // A route that computes its reply from the request (a stateful service). Handlers run on the
  // service's worker threads, several at once: whatever they share they guard themselves.
  // A handler takes precedence over a scripted reply of the same path. A path ending in "*" is
  // every path that begins with the rest (when no handler or reply names the path itself).
  using Handler = std::function<Reply(const Seen& request)>;
  void setHandler(const std::string& path, Handler handler);
  // An envelope {"state":..,"message":..,"content":..} with `content` as JSON text.
  static std::string envelope(const std::string& state, const std::string& message, const std::string& content);

  // The demo's answers: "/system/init.do" (with this service as base_url) and the
  // room-query server lists of "/system/getserver.do".
  struct Server {
    std::string address;
    uint16_t port = 0;
    int ispType = 0;
    std::string serverID;
  };
  void installDemoService(const std::vector<Server>& roomQueryServers);
  // Sets (or adds) text values of the demo's init answer's "content".
  void setInitValues(const std::vector<std::pair<std::string, std::string>>& values);

  std::vector<Seen> requests() const;
  size_t requestCount(const std::string& path) const;
  // The most requests that were being answered at the same moment.
  int maxConcurrent() const { return maxInFlight_.load(); }
  void resetCounters();

  // A port on 127.0.0.1 with nothing listening (bound, then closed).
  static uint16_t closedPort();

 private:
  void start();
  bool tls_ = false;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable platform::Mutex mutex_;
  std::map<std::string, Reply> replies_ GUARDED_BY(mutex_);
  std::map<std::string, Handler> handlers_ GUARDED_BY(mutex_);
  Reply defaultReply_ GUARDED_BY(mutex_);
  std::vector<Seen> seen_ GUARDED_BY(mutex_);
  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
  std::atomic<bool> stopped_{false};
};

// A TCP service that accepts every connection and closes it at once: an empty reply.
class ClosingPeer : public Peer {
 public:
  ClosingPeer();
  ~ClosingPeer() override;
  std::string name() const override { return "closing"; }
  uint16_t port() const override { return port_; }
  void stop() override;
  // Connections accepted so far.
  int connections() const { return connections_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> connections_{0};
};

}  // namespace peers
