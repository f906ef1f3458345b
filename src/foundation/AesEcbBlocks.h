#pragma once

#include <cstddef>
#include <cstring>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// One direction of AES (FIPS-197) in ECB mode over whole 16-byte blocks, through one prepared
// OpenSSL EVP context with padding off. A key of 16, 24 or 32 bytes selects AES-128, -192 or
// -256.
//
// Not locked: one thread uses an object at a time (its owner serialises the calls). CEncrypt
// puts two of these behind its locks; the room frame buffer gives each of its directions one.
class AesEcbBlocks {
 public:
  enum class Direction { kEncipher, kDecipher };

  explicit AesEcbBlocks(Direction direction);
  ~AesEcbBlocks();
  AesEcbBlocks(const AesEcbBlocks&) = delete;
  AesEcbBlocks& operator=(const AesEcbBlocks&) = delete;

  // False when the context could not be allocated.
  [[nodiscard]] bool IsUsable() const { return ctx_ != nullptr; }
  [[nodiscard]] bool IsKeyed() const { return keyed_; }

  // Keys the context. A refused key (length other than 16, 24 or 32, or null) leaves it
  // unkeyed and answers false.
  bool SetKey(const unsigned char* key, int keyLen);

  // Runs `bytes` bytes (a multiple of 16) from `in` to `out` in one call; `in` may equal `out`.
  // False when unkeyed or when the cipher fails.
  bool Run(const unsigned char* in, size_t bytes, unsigned char* out) {
    if (!keyed_ || bytes % kBlock != 0 || bytes > kMaxRun) return false;
    return bytes == 0 || Update(in, static_cast<int>(bytes), out);
  }

  // Enciphers (or deciphers) `inLen` bytes of `in` into `out` (capacity `outCap`) in one call.
  // Whole blocks run from `in` to `out`; with a partial last block the bytes are first placed
  // in `out` (not moved when `in` is `out`), the block is zero-filled there and the whole run
  // goes through the cipher where it lies. Answers the
  // length rounded up to 16, or -1 (nothing written) when unkeyed or `out` is too small.
  int RunZeroFilled(const char* in, unsigned inLen, char* out, unsigned outCap) {
    const unsigned rounded = (inLen + kBlock - 1) / kBlock * kBlock;
    if (!keyed_ || rounded > outCap) return -1;
    if (rounded == 0) return 0;
    const char* from = in;
    if (rounded != inLen) {
      // One cipher call for the whole body, the partial block included: a second call for the
      // tail alone cost as much as running a few hundred bytes more.
      if (in != out) std::memmove(out, in, inLen);
      ZeroFill(out + inLen, rounded - inLen);
      from = out;
    }
    const bool ran = Update(reinterpret_cast<const unsigned char*>(from), static_cast<int>(rounded),
                            reinterpret_cast<unsigned char*>(out));
    return ran ? static_cast<int>(rounded) : -1;
  }

  static constexpr size_t kBlock = 16;

 private:
  static constexpr size_t kMaxRun = 0x7FFFFFF0;
  // EVP_EncryptUpdate or EVP_DecryptUpdate, chosen by the direction when the object is made.
  using UpdateFunction = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);

  // The EVP call itself: `bytes` whole blocks, at least one. With padding off and whole blocks
  // only, the context holds no partial data between calls.
  bool Update(const unsigned char* in, int bytes, unsigned char* out) {
    int written = 0;
    return update_(ctx_, out, &written, in, bytes) == 1 && written == bytes;
  }

  // Zeroes the `count` (< 16) bytes at `p` with fixed-size stores: a frame's last block is
  // filled on every packet, where a call to memset cost more than the stores.
  static void ZeroFill(char* p, unsigned count) {
    constexpr char kZeros[8] = {};
    if ((count & 8) != 0) {
      std::memcpy(p, kZeros, 8);
      p += 8;
    }
    if ((count & 4) != 0) {
      std::memcpy(p, kZeros, 4);
      p += 4;
    }
    if ((count & 2) != 0) {
      std::memcpy(p, kZeros, 2);
      p += 2;
    }
    if ((count & 1) != 0) *p = 0;
  }

  EVP_CIPHER_CTX* ctx_;
  const Direction direction_;
  const UpdateFunction update_;
  bool keyed_ = false;
};
