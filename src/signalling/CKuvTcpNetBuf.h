#pragma once

#include <cstdint>
#include <vector>

// One queued byte block of a room connection: a frame waiting to be written or a body waiting
// to be handed over. Owns its copy of the bytes.
struct CKuvTcpNetBuf {
  CKuvTcpNetBuf(const uint8_t* data, size_t length) : bytes(data, data + length) {}
  std::vector<uint8_t> bytes;
};
