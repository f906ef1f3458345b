/*
 * Stands in for the library's link: the getters return fixed numbers, and the sends copy their
 * arguments into public vectors and return 1 as their result. Tests read those vectors in call
 * order. They have no lock, so sending and reading must not overlap between threads.
 */
#pragma once

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "media/IMediaLibLink.h"

namespace mediatest {

// Records what microphone listening sends instead of putting it on the wire.
class RecordingLink : public IMediaLibLink {
 public:
  struct Request {
    uint8_t micType;
    int16_t mic;
    int operation;  // -1 login, else the listen operation
  };
  int32_t GetRoomId() override { return 7; }
  int64_t GetUserId() override { return 99; }
  int32_t GetSessionKey() override { return 5; }
  uint16_t GetBandWidth() override { return 150; }
  uint16_t GetRoundTripTime() override { return 40; }
  // Copying by length keeps zero bytes inside the payload and lets the caller reuse its buffer.
  int SendCtrlDataToMcs(uint8_t micType, int16_t, const char* data, int length, bool needEcho, uint8_t flag) override {
    ctrl.push_back({micType, std::string(data, static_cast<size_t>(length)), needEcho, flag});
    return 1;
  }
  int SendUdpCtrlData(const char* data, int length, const sockaddr_in& to, bool needEcho, uint8_t flag) override {
    // Sends to an explicit address are filed under type 2, with the port turned into host order.
    ctrl.push_back({2, std::string(data, static_cast<size_t>(length)), needEcho, flag, ntohs(to.sin_port)});
    return 1;
  }
  int SendRawData(const char* datagram, int length, const sockaddr_in& to) override {
    // raw and rawPorts grow together, so one index describes one datagram.
    raw.push_back(std::string(datagram, static_cast<size_t>(length)));
    rawPorts.push_back(ntohs(to.sin_port));
    return 1;
  }
  // -1 cannot clash with a listen operation, which is an unsigned byte from 0 to 255.
  void SendLoginMsRQ(uint8_t micType, int16_t mic) override { requests.push_back({micType, mic, -1}); }
  void SendRadioResRQ(uint8_t micType, int16_t mic, uint8_t operation, uint32_t) override {
    requests.push_back({micType, mic, operation});
  }
  struct Ctrl {
    uint8_t micType;
    std::string payload;
    bool needEcho;
    uint8_t flag;
    uint16_t port = 0;  // known only for sends to a given address
  };
  std::vector<Ctrl> ctrl;
  std::vector<std::string> raw;
  std::vector<uint16_t> rawPorts;
  std::vector<Request> requests;
};

}  // namespace mediatest
