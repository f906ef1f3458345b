#pragma once

// The cipher through which packet bodies are enciphered and deciphered: the
// room signalling frames and the media engine's control payloads. Made and
// destroyed only through CreateEncrypt / ReleasEncrypt.
//
// Lengths are 16-bit; the cipher works on 16-byte blocks with no IV, no
// chaining and no integrity check: a wrong key gives wrong bytes, not an error.
class IEncrypt {
 public:
  virtual ~IEncrypt() = default;

  // Keys both directions with the first keyLen bytes of key: 16, 24 or 32
  // select AES-128, -192 or -256. Any other length is refused (false) and
  // leaves the object without a usable key. A later key replaces the earlier.
  virtual bool SetEncryptKey(const char* key, int keyLen) = 0;

  // Enciphers inLen bytes of in into out. On entry outLen is the capacity of
  // out; on return it is inLen rounded up to 16 (a partial last block is
  // zero-filled before enciphering; an exact multiple gets no extra block; an
  // empty input gives 0). False, with nothing written, when unkeyed or when the
  // rounded length exceeds the capacity. `type` is the frame's encryption type
  // and is otherwise ignored.
  virtual bool Encrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) = 0;

  // Deciphers inLen rounded up to 16 bytes of in (in must hold that many) into
  // out; padding stays in the output. outLen: capacity in, rounded length out.
  // False, with nothing written, when unkeyed or out is too small.
  virtual bool Decrypt(unsigned char type, const char* in, unsigned short inLen, char* out, unsigned short& outLen) = 0;
};

// A new, unkeyed cipher owned by the caller, or null when none can be made.
IEncrypt* CreateEncrypt();

// Destroys the cipher and nulls the pointer; a null pointer is left alone.
void ReleasEncrypt(IEncrypt*& cipher);
