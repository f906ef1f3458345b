/*
 * Prepares one malformed, excessive or empty answer per mode and installs it as the server's
 * handler for a message id. The bytes are built once, at installation, and then replayed for each
 * matching request, so the key must already be the one in use. Framed modes start from a correctly
 * packed frame and damage or repeat it afterwards.
 */
#include "peers/room/HostileRoom.h"

#include <algorithm>
#include <random>

#include "foundation/CTcpPackBuf.h"

namespace peers {

namespace {

using Bytes = ScriptedRoomServer::Bytes;

constexpr size_t kFloodFrames = 5000;
constexpr uint16_t kUnknownMsgId = 0xFFEE;

// `body` framed under `key` as the server would send it.
Bytes frame(const std::string& key, const Bytes& body) {
  CTcpPackBuf packer;
  packer.SetEncryptKey(key.data(), static_cast<int>(key.size()));
  std::vector<char> out(CTcpPackBuf::kMaxFrameLen);
  const int n = packer.Pack(reinterpret_cast<const char*>(body.data()), static_cast<unsigned short>(body.size()),
                            out.data(), static_cast<unsigned short>(out.size()), CTcpPackBuf::kSendEncryptType);
  // A negative result from packing becomes an empty frame instead of an invalid range.
  return Bytes(out.begin(), out.begin() + std::max(n, 0));
}

// The body opens with the message id, low byte first, and is filled up to 40 bytes.
Bytes unknownBody() {
  Bytes body{static_cast<uint8_t>(kUnknownMsgId & 0xFF), static_cast<uint8_t>(kUnknownMsgId >> 8)};
  body.resize(40, 0x41);
  return body;
}

// The frame layout: head (3), version (1), counter (2), type (1), N (2), pad (2), N bytes, tail (3).
constexpr size_t kLengthOffset = 7;
constexpr size_t kPadOffset = 9;

Bytes answerFor(HostileRoomMode mode, const std::string& key) {
  switch (mode) {
    case HostileRoomMode::kGarbage: {
      // The fixed seed yields the same 4096 bytes on every run, so a failing test can be repeated.
      std::mt19937 random(7);
      Bytes bytes(4096);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      return bytes;
    }
    case HostileRoomMode::kOverLongLength: {
      Bytes bytes = frame(key, unknownBody());
      // Overwritten after packing, so only the declared length, now 65535, disagrees with the
      // frame.
      bytes[kLengthOffset] = 0xFF;
      bytes[kLengthOffset + 1] = 0xFF;
      return bytes;
    }
    case HostileRoomMode::kBadPad: {
      Bytes bytes = frame(key, unknownBody());
      // In either byte order this pad is above 32000, far more than a 40-byte body can account
      // for.
      bytes[kPadOffset] = 0xF0;
      bytes[kPadOffset + 1] = 0x7F;
      return bytes;
    }
    case HostileRoomMode::kFlood: {
      const Bytes one = frame(key, unknownBody());
      Bytes bytes;
      // Reserving the full size first avoids repeated reallocation while 5000 copies are appended.
      bytes.reserve(one.size() * kFloodFrames);
      for (size_t i = 0; i < kFloodFrames; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
      return bytes;
    }
    case HostileRoomMode::kMidFrameClose: {
      Bytes bytes = frame(key, unknownBody());
      bytes.resize(bytes.size() / 2);
      return bytes;
    }
    case HostileRoomMode::kSilence:
      return {};
  }
  // Reached only for a value outside the enum, which is answered like silence with no bytes.
  return {};
}

}  // namespace

std::vector<HostileRoomMode> allHostileRoomModes() {
  return {HostileRoomMode::kGarbage, HostileRoomMode::kOverLongLength, HostileRoomMode::kBadPad,
          HostileRoomMode::kFlood,   HostileRoomMode::kSilence,        HostileRoomMode::kMidFrameClose};
}

std::string nameOf(HostileRoomMode mode) {
  switch (mode) {
    case HostileRoomMode::kGarbage:
      return "garbage";
    case HostileRoomMode::kOverLongLength:
      return "over-long-length";
    case HostileRoomMode::kBadPad:
      return "bad-pad";
    case HostileRoomMode::kFlood:
      return "flood";
    case HostileRoomMode::kSilence:
      return "silence";
    case HostileRoomMode::kMidFrameClose:
      return "mid-frame-close";
  }
  return "unknown";
}

void makeHostile(ScriptedRoomServer& server, HostileRoomMode mode, uint16_t msgId, const std::string& key) {
  const Bytes answer = answerFor(mode, key);
  // The handler owns copies of the mode and the answer, so it does not depend on this call's
  // arguments. It ignores which connection asked: the answer goes to all of them.
  server.setHandler(msgId, [mode, answer](ScriptedRoomServer& s, ScriptedRoomServer::ConnectionId, const Bytes&) {
    if (mode == HostileRoomMode::kSilence) return true;  // taken, never answered
    s.sendRawToAll(answer);
    // The half frame has to be handed over before the drop, or there would be no connection left
    // to send it on.
    if (mode == HostileRoomMode::kMidFrameClose) s.dropAll();
    return true;
  });
}

}  // namespace peers
