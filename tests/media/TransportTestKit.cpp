/*
 * Records a transport's deliveries for tests and offers byte and cipher helpers. Receive threads
 * append copies under one mutex and wake the waiting tests; waits for datagrams check the whole
 * record, so an arrival before the call counts too. Media deliveries can also be parked inside the
 * sink until HoldMedia(false).
 */
#include "media/TransportTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "media/CMediaSettings.h"
#include "media/CRtpDataFrame.h"
#include "support/TestSupport.h"

namespace mediatest {

using namespace std::chrono_literals;

void RecordingSink::OnRecvUdpData(char* payload, int length, sockaddr_in* from) {
  std::lock_guard lock(mutex_);
  control_.push_back({std::string(payload, static_cast<size_t>(length)), *from, false});
  changed_.notify_all();
}

void RecordingSink::OnRecvRtpData(CRtpDataFrame* packet, sockaddr_in* from) {
  std::string bytes(packet->GetBuffer(), static_cast<size_t>(packet->GetFrameDataLen()));
  sockaddr_in behind{};
  // The buffer must hold a whole sockaddr_in after the datagram. It is copied out because that
  // position need not be aligned.
  std::memcpy(&behind, packet->GetBuffer() + bytes.size(), sizeof behind);
  bool same = behind.sin_addr.s_addr == from->sin_addr.s_addr && behind.sin_port == from->sin_port;
  std::unique_lock lock(mutex_);
  media_.push_back({std::move(bytes), *from, same});
  ++heldMedia_;
  changed_.notify_all();
  // The datagram is recorded before the wait, so a test can see it while its thread is held. With
  // holding off, the wait does not give up the mutex, and other threads do not observe the raised
  // count.
  changed_.wait(lock, [this] { return !holdMedia_; });
  --heldMedia_;
  changed_.notify_all();
}

void RecordingSink::HoldMedia(bool on) {
  std::lock_guard lock(mutex_);
  holdMedia_ = on;
  changed_.notify_all();
}

bool RecordingSink::WaitForHeldMedia(int n) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, 5s, [&] { return heldMedia_ == n; });
}

std::vector<RecordingSink::Delivery> RecordingSink::Control() {
  std::lock_guard lock(mutex_);
  return control_;
}

std::vector<RecordingSink::Delivery> RecordingSink::Media() {
  std::lock_guard lock(mutex_);
  return media_;
}

bool RecordingSink::WaitForMediaSsrc(uint32_t ssrc) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, 60s, [&] {
    for (const auto& m : media_) {
      // The size test comes first because Le32 reads bytes 8 to 11.
      if (m.bytes.size() >= 12 && Le32(m.bytes, 8) == ssrc) return true;
    }
    return false;
  });
}

bool RecordingSink::WaitForControlCount(size_t n) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, 60s, [&] { return control_.size() >= n; });
}

std::string Hex(const std::string& bytes) { return testsupport::toHex(bytes.data(), bytes.size()); }

uint16_t Le16(const std::string& b, size_t at) {
  // Going through uint8_t prevents sign extension: bytes 0xF2 0x01 give 0x01F2, where a signed
  // char would turn the upper byte into 0xFF.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | uint32_t{Le16(b, at + 2)} << 16; }

std::string ControlKeyHex() { return Hex(CMediaSettings::Get().controlKey.substr(0, 16)); }

std::vector<std::string> PythonCipher(const std::string& mode, const std::vector<std::string>& bodies) {
  std::string input;
  for (const auto& body : bodies) input += mode + " " + ControlKeyHex() + " " + Hex(body) + "\n";
  auto result = testsupport::runPython("media/control_cipher.py", {}, input);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> out;
  std::istringstream lines(result.out);
  for (std::string hex; std::getline(lines, hex);) {
    if (hex == "-") hex.clear();
    auto bytes = testsupport::fromHex(hex);
    out.emplace_back(bytes.begin(), bytes.end());
  }
  // Keeps one result per body even if the script printed fewer or more lines; absent results
  // become empty strings.
  out.resize(bodies.size());
  return out;
}

}  // namespace mediatest
