#include "foundation/AesEcbBlocks.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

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

// OpenSSL's clean-up at exit would free the ciphers and locks under a context that a session's
// own thread is still freeing while the process exits; the process's end frees them instead.
bool InitCryptoWithoutExitCleanUp() {
  static const bool done = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  return done;
}

}  // namespace

AesEcbBlocks::AesEcbBlocks(Direction direction)
    : ctx_((InitCryptoWithoutExitCleanUp(), EVP_CIPHER_CTX_new())),
      direction_(direction),
      update_(direction == Direction::kEncipher ? &EVP_EncryptUpdate : &EVP_DecryptUpdate) {}

// Freeing the context wipes the key schedule it holds.
AesEcbBlocks::~AesEcbBlocks() { EVP_CIPHER_CTX_free(ctx_); }

bool AesEcbBlocks::SetKey(const unsigned char* key, int keyLen) {
  keyed_ = false;
  const EVP_CIPHER* cipher = CipherForKeyLength(keyLen);
  if (cipher == nullptr || key == nullptr || ctx_ == nullptr) return false;
  const int enc = direction_ == Direction::kEncipher ? 1 : 0;
  if (EVP_CipherInit_ex(ctx_, cipher, nullptr, key, nullptr, enc) != 1) return false;
  EVP_CIPHER_CTX_set_padding(ctx_, 0);
  keyed_ = true;
  return true;
}
