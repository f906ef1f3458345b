#include "foundation/CEncrypt.h"

#include <new>

namespace {

constexpr unsigned kBlock = AesEcbBlocks::kBlock;

unsigned RoundedToBlocks(unsigned len) { return (len + kBlock - 1) / kBlock * kBlock; }

}  // namespace

CEncrypt::CEncrypt() = default;

bool CEncrypt::IsUsable() const {
  platform::MutexLock encLock(encLock_);
  platform::MutexLock decLock(decLock_);
  return enc_.IsUsable() && dec_.IsUsable();
}

bool CEncrypt::SetEncryptKey(const char* key, int keyLen) {
  // Always in this order: enciphering and deciphering each take only their own.
  platform::MutexLock encLock(encLock_);
  platform::MutexLock decLock(decLock_);
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  const bool encKeyed = enc_.SetKey(k, keyLen);
  const bool decKeyed = dec_.SetKey(k, keyLen);
  if (encKeyed && decKeyed) return true;
  // Both directions or neither: a half-keyed object would encipher what it cannot read back.
  enc_.SetKey(nullptr, 0);
  dec_.SetKey(nullptr, 0);
  return false;
}

bool CEncrypt::Encrypt(unsigned char /*type*/, const char* in, unsigned short inLen, char* out,
                       unsigned short& outLen) {
  platform::MutexLock lock(encLock_);
  const int rounded = enc_.RunZeroFilled(in, inLen, out, outLen);
  if (rounded < 0) return false;
  outLen = static_cast<unsigned short>(rounded);
  return true;
}

bool CEncrypt::Decrypt(unsigned char /*type*/, const char* in, unsigned short inLen, char* out,
                       unsigned short& outLen) {
  const unsigned rounded = RoundedToBlocks(inLen);
  platform::MutexLock lock(decLock_);
  if (!dec_.IsKeyed() || rounded > outLen) return false;
  if (!dec_.Run(reinterpret_cast<const unsigned char*>(in), rounded, reinterpret_cast<unsigned char*>(out))) {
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
