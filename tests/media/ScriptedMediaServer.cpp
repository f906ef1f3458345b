/*
 * Runs a UDP endpoint on one background thread that polls the socket, optionally answers, then
 * appends each datagram to a list under a mutex. Tests copy that list or block on a condition
 * variable until a predicate over it holds; sending bypasses the mutex.
 */
#include "media/ScriptedMediaServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "media/CBaseThread.h"

namespace mediatest {

namespace {
using namespace std::chrono_literals;

bool IsEchoWanted(const std::string& d) {
  // PT 103 with X and extension profile 1 (little-endian at 12 + 4*CC).
  if (d.size() < 16 || (static_cast<uint8_t>(d[1]) & 0x7F) != 103 || !(d[0] & 0x10)) return false;
  // Each CSRC entry moves the extension by 4 bytes: with a count of 2 it starts at 20, beyond the
  // 16 bytes checked above, so the length is tested again.
  size_t at = 12 + 4 * (static_cast<uint8_t>(d[0]) & 0x0F);
  return d.size() >= at + 2 && d[at] == 1 && d[at + 1] == 0;
}

std::string EchoFor(const std::string& d) {
  std::string echo(16, '\0');
  echo[0] = static_cast<char>(0xD0);
  echo[1] = 103;
  echo[2] = d[2];
  echo[3] = d[3];
  echo[12] = 2;
  return echo + "EC";
}
}  // namespace

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

ScriptedMediaServer::ScriptedMediaServer() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  address_ = LoopbackAddress(0);
  socklen_t length = sizeof address_;
  // Port 0 lets the system choose; getsockname then writes the real port into address_ before the
  // thread starts.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length) != 0) {
    throw std::runtime_error("scripted media server: cannot bind");
  }
  thread_ = std::thread([this] { Run(); });
}

ScriptedMediaServer::~ScriptedMediaServer() {
  // Run rechecks the flag after each 20 ms poll timeout. The socket is closed only after the join
  // because the thread still uses it.
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

void ScriptedMediaServer::Run() {
  char buffer[65536];
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) continue;
    Datagram d{std::string(buffer, static_cast<size_t>(n)), from, CBaseThread::GetSystemTime()};
    // The echo is sent before the datagram is recorded, so a test woken by the arrival finds the
    // reply already sent.
    if (autoEcho_ && IsEchoWanted(d.bytes)) SendTo(from, EchoFor(d.bytes));
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(d));
    arrived_.notify_all();
  }
}

void ScriptedMediaServer::SendTo(const sockaddr_in& to, const std::string& bytes) {
  ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::vector<ScriptedMediaServer::Datagram> ScriptedMediaServer::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

bool ScriptedMediaServer::WaitForCount(size_t n) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, 60s, [&] { return received_.size() >= n; });
}

bool ScriptedMediaServer::WaitFor(const std::function<bool(const Datagram&)>& match) {
  std::unique_lock lock(mutex_);
  // The predicate runs with mutex_ held, so it must not call Received() or a Wait method, which
  // would lock it again.
  return arrived_.wait_for(lock, 60s, [&] {
    for (const auto& d : received_) {
      if (match(d)) return true;
    }
    return false;
  });
}

bool ScriptedMediaServer::WaitUntil(const std::function<bool(const std::vector<Datagram>&)>& done) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, 60s, [&] { return done(received_); });
}

}  // namespace mediatest
