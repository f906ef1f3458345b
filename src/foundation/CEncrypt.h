#pragma once

#include <mutex>

#include "foundation/IEncrypt.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES (FIPS-197) in ECB mode through OpenSSL's EVP, with padding off: the
// zero-filled last block is done here. Encrypt and Decrypt each use their own
// prepared context under their own lock, so enciphering on one thread and
// deciphering on another never wait for each other. SetEncryptKey must not
// overlap other calls on the same object.
class CEncrypt : public IEncrypt {
 public:
  CEncrypt();
  ~CEncrypt() override;

  CEncrypt(const CEncrypt&) = delete;
  CEncrypt& operator=(const CEncrypt&) = delete;

  // False when the contexts could not be allocated; CreateEncrypt checks it.
  bool IsUsable() const { return encCtx_ != nullptr && decCtx_ != nullptr; }

  bool SetEncryptKey(const char* key, int keyLen) override;
  bool Encrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) override;
  bool Decrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) override;

 private:
  EVP_CIPHER_CTX* encCtx_;
  EVP_CIPHER_CTX* decCtx_;
  bool keyed_ = false;
  std::mutex encLock_;
  std::mutex decLock_;
};
