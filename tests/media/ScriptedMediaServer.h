#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mediatest {

// The media server's side of the transport, scripted by a test: a UDP socket on
// 127.0.0.1 (port chosen by the system) that records every datagram with the engine
// clock's time of arrival, answers echo-wanting control packets with an echo when told
// to, and sends whatever bytes the test gives it.
class ScriptedMediaServer {
 public:
  struct Datagram {
    std::string bytes;
    sockaddr_in from{};
    int64_t at = 0;  // engine clock, ms
  };

  ScriptedMediaServer();
  ~ScriptedMediaServer();
  ScriptedMediaServer(const ScriptedMediaServer&) = delete;
  ScriptedMediaServer& operator=(const ScriptedMediaServer&) = delete;

  const sockaddr_in& Address() const { return address_; }
  void SetAutoEcho(bool on) { autoEcho_ = on; }
  void SendTo(const sockaddr_in& to, const std::string& bytes);

  // Every datagram so far, in order of arrival.
  std::vector<Datagram> Received();
  // Waits (real time, bounded) until at least n datagrams arrived.
  bool WaitForCount(size_t n);
  // Waits until one datagram satisfies the predicate.
  bool WaitFor(const std::function<bool(const Datagram&)>& match);
  // Waits until the predicate holds over everything received so far.
  bool WaitUntil(const std::function<bool(const std::vector<Datagram>&)>& done);

 private:
  void Run();

  int fd_ = -1;
  sockaddr_in address_{};
  std::atomic<bool> autoEcho_{false};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Datagram> received_;
  std::thread thread_;
};

// 127.0.0.1 and a port, as a socket address.
sockaddr_in LoopbackAddress(uint16_t port);

}  // namespace mediatest
