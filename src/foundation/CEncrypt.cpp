#include "foundation/CEncrypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <new>

namespace {

constexpr unsigned kBlock = 16;

const EVP_CIPHER* CipherForKeyLength(int keyLen) {
  switch (keyLen) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      return nullptr;
  }
}

// Runs `count` whole blocks through a prepared ECB context. With padding off
// and whole blocks only, the context holds no partial data between calls.
bool RunBlocks(EVP_CIPHER_CTX* ctx, const unsigned char* in, int count, unsigned char* out) {
  if (count == 0) return true;
  int written = 0;
  return EVP_CipherUpdate(ctx, out, &written, in, count) == 1 && written == count;
}

// OpenSSL's clean-up at exit would free the ciphers and locks under a context that a session's
// own thread is still freeing while the process exits; the process's end frees them instead.
bool InitCryptoWithoutExitCleanUp() {
  static const bool done = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  return done;
}

}  // namespace

CEncrypt::CEncrypt() : encCtx_((InitCryptoWithoutExitCleanUp(), EVP_CIPHER_CTX_new())), decCtx_(EVP_CIPHER_CTX_new()) {}

CEncrypt::~CEncrypt() {
  // The contexts hold the key schedules; free them wipes them.
  EVP_CIPHER_CTX_free(encCtx_);
  EVP_CIPHER_CTX_free(decCtx_);
}

bool CEncrypt::SetEncryptKey(const char* key, int keyLen) {
  std::scoped_lock lock(encLock_, decLock_);
  keyed_ = false;
  const EVP_CIPHER* cipher = CipherForKeyLength(keyLen);
  if (cipher == nullptr || key == nullptr || !IsUsable()) return false;
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  if (EVP_CipherInit_ex(encCtx_, cipher, nullptr, k, nullptr, 1) != 1 ||
      EVP_CipherInit_ex(decCtx_, cipher, nullptr, k, nullptr, 0) != 1) {
    return false;
  }
  EVP_CIPHER_CTX_set_padding(encCtx_, 0);
  EVP_CIPHER_CTX_set_padding(decCtx_, 0);
  keyed_ = true;
  return true;
}

bool CEncrypt::Encrypt(unsigned char /*type*/, const char* in, unsigned short inLen, char* out,
                       unsigned short& outLen) {
  const unsigned full = inLen / kBlock * kBlock;
  const unsigned tail = inLen - full;
  const unsigned rounded = full + (tail > 0 ? kBlock : 0);
  std::lock_guard lock(encLock_);
  if (!keyed_ || rounded > outLen) return false;
  auto* o = reinterpret_cast<unsigned char*>(out);
  const auto* i = reinterpret_cast<const unsigned char*>(in);
  if (!RunBlocks(encCtx_, i, static_cast<int>(full), o)) return false;
  if (tail > 0) {
    unsigned char last[kBlock] = {};
    std::memcpy(last, i + full, tail);
    if (!RunBlocks(encCtx_, last, kBlock, o + full)) return false;
  }
  outLen = static_cast<unsigned short>(rounded);
  return true;
}

bool CEncrypt::Decrypt(unsigned char /*type*/, const char* in, unsigned short inLen, char* out,
                       unsigned short& outLen) {
  const unsigned rounded = (static_cast<unsigned>(inLen) + kBlock - 1) / kBlock * kBlock;
  std::lock_guard lock(decLock_);
  if (!keyed_ || rounded > outLen) return false;
  if (!RunBlocks(decCtx_, reinterpret_cast<const unsigned char*>(in), static_cast<int>(rounded),
                 reinterpret_cast<unsigned char*>(out))) {
    return false;
  }
  outLen = static_cast<unsigned short>(rounded);
  return true;
}

IEncrypt* CreateEncrypt() {
  // The one sanctioned raw allocation: callers hold the interface pointer and
  // hand it back to ReleasEncrypt.
  auto* cipher = new (std::nothrow) CEncrypt();
  if (cipher != nullptr && !cipher->IsUsable()) {
    delete cipher;
    return nullptr;
  }
  return cipher;
}

void ReleasEncrypt(IEncrypt*& cipher) {
  if (cipher == nullptr) return;
  delete cipher;
  cipher = nullptr;
}
