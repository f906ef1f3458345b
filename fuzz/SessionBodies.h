#pragma once

// Feeds a session's dispatch the way its socket would: the input is a run of (id selector,
// length, body bytes) entries, each made into one message body headed by its 16-bit id.
// Shared by the room-session dispatch targets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

template <typename Session, typename Net>
void feedSessionBodies(Session& session, Net& net, std::span<const uint16_t> ids, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 2 <= size) {
    const uint16_t id = ids[data[at] % ids.size()];
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    std::vector<uint8_t> body = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    body.insert(body.end(), data + at + 2, data + at + 2 + length);
    session.tcpNet(net, body);
    at += 2 + length;
  }
}
