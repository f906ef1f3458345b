#pragma once

#include "foundation/AesEcbBlocks.h"
#include "foundation/IEncrypt.h"
#include "platform/Mutex.h"

// AES (FIPS-197) in ECB mode through OpenSSL's EVP, with padding off: the
// zero-filled last block is done here. Encrypt and Decrypt each use their own
// prepared context under their own lock, so enciphering on one thread and
// deciphering on another never wait for each other. SetEncryptKey must not
// overlap other calls on the same object.
class CEncrypt : public IEncrypt {
 public:
  CEncrypt();
  ~CEncrypt() override = default;

  CEncrypt(const CEncrypt&) = delete;
  CEncrypt& operator=(const CEncrypt&) = delete;

  // False when the contexts could not be allocated; CreateEncrypt checks it.
  [[nodiscard]] bool IsUsable() const;

  bool SetEncryptKey(const char* key, int keyLen) override;
  bool Encrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) override;
  bool Decrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) override;

 private:
  mutable platform::Mutex encLock_;
  mutable platform::Mutex decLock_ ACQUIRED_AFTER(encLock_);
  AesEcbBlocks enc_ GUARDED_BY(encLock_){AesEcbBlocks::Direction::kEncipher};
  AesEcbBlocks dec_ GUARDED_BY(decLock_){AesEcbBlocks::Direction::kDecipher};
};
