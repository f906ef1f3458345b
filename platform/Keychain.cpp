/*
 * Keeps secret values in one file encrypted with AES-256-GCM, with the random key in a second file
 * beside it. load() brings both into memory and get() answers from there. set() and remove() edit
 * a copy of the items, which commit() encrypts, writes and only then swaps in, so memory changes
 * only after the disk has taken the change. The public methods lock mutex_; load(), forget(),
 * ensureKey() and commit() take no lock themselves.
 */
#include "platform/Keychain.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Mutex.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Items file: magic "KVKC", format version 1, 12-byte nonce, ciphertext, 16-byte GCM tag.
// The magic and version are authenticated as associated data. The plaintext is a u32
// item count, then per item three u32-length-prefixed byte strings (service, account,
// value); integers are little-endian.
constexpr std::string_view kMagic = "KVKC";
// decrypt() refuses any other number, so a file with a different version byte is not read.
constexpr uint8_t kVersion = 1;
// The length of kMagic plus the version byte. encrypt() and decrypt() must feed the same number of
// leading bytes as associated data, or the tag will not match.
constexpr size_t kHeaderSize = 5;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kMaxFileSize = 4u << 20;

// A buffer that may hold secrets; wiped before its memory is released.
struct SecretBuffer {
  std::string bytes;
  SecretBuffer() = default;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() {
    // A plain memset() before the memory is released could be optimised away; OPENSSL_cleanse() is
    // not.
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// Overwrites every value before the map lets their memory go.
template <typename Items>
void wipe(Items& items) {
  for (auto& [id, value] : items) {
    if (!value.empty()) OPENSSL_cleanse(value.data(), value.size());
  }
  items.clear();
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void putU32(std::string& out, uint32_t v) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads a u32 at `pos`, advancing it; false when fewer than 4 bytes remain.
bool getU32(std::string_view in, size_t& pos, uint32_t& v) {
  // Compares what is left instead of pos + 4, which cannot wrap because `pos` never passes the
  // end.
  if (in.size() - pos < 4) return false;
  v = 0;
  // The cast to uint8_t keeps a char of 0x80 or more from being sign-extended over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

bool getBytes(std::string_view in, size_t& pos, std::string& out) {
  uint32_t len = 0;
  // The length is checked against the bytes left before anything is copied, so a huge false length
  // fails without a large allocation.
  if (!getU32(in, pos, len) || in.size() - pos < len) return false;
  out.assign(in.substr(pos, len));
  pos += len;
  return true;
}

template <typename Items>
void serialize(const Items& items, std::string& out) {
  putU32(out, static_cast<uint32_t>(items.size()));
  for (const auto& [id, value] : items) {
    // Service "ab", account "c" and an empty value take 4+2, 4+1 and 4+0 bytes, 15 in all, after
    // the 4-byte count.
    for (const std::string* part : {&id.first, &id.second, &value}) {
      putU32(out, static_cast<uint32_t>(part->size()));
      out += *part;
    }
  }
}

// On false, `items` may already hold the entries read so far; load() wipes them.
template <typename Items>
bool parse(std::string_view in, Items& items) {
  size_t pos = 0;
  uint32_t count = 0;
  if (!getU32(in, pos, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string service, account;
    SecretBuffer value;
    if (!getBytes(in, pos, service) || !getBytes(in, pos, account) || !getBytes(in, pos, value.bytes)) return false;
    // The value is copied, not moved, so the buffer keeps its bytes and its destructor wipes them.
    // If a pair occurs twice, the last value wins.
    items[{std::move(service), std::move(account)}] = value.bytes;
  }
  // Bytes left over after the last item also make the parse fail.
  return pos == in.size();
}

bool encrypt(const uint8_t* key, std::string_view plain, std::string& out) {
  uint8_t nonce[kNonceSize];
  // Every write needs a new nonce: the key stays the same between writes, and GCM no longer
  // protects the data if a nonce repeats under one key.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
  out.assign(kMagic);
  out.push_back(static_cast<char>(kVersion));
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
  const size_t cipherAt = out.size();
  // GCM output is as long as its input, so the final size is known: 19 plain bytes make a file of
  // 5+12+19+16 = 52. `out` must not grow after this, or `cipher` would dangle.
  out.resize(cipherAt + plain.size() + kTagSize);
  auto* cipher = reinterpret_cast<uint8_t*>(out.data() + cipherAt);

  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0, finalLen = 0;
  // The order matters: the nonce length is set before the key and nonce go in, the update without
  // an output buffer feeds the associated data ahead of the text, and the tag exists only after
  // the final call.
  return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
         EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) == 1 &&
         EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(out.data()), kHeaderSize) == 1 &&
         EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const uint8_t*>(plain.data()),
                           static_cast<int>(plain.size())) == 1 &&
         EVP_EncryptFinal_ex(ctx.get(), cipher + len, &finalLen) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) == 1;
}

bool decrypt(const uint8_t* key, std::string_view file, std::string& plain) {
  // The smallest size let through is 33 bytes, which keeps the subtraction for cipherSize from
  // wrapping.
  if (file.size() < kHeaderSize + kNonceSize + kTagSize || file.size() > kMaxFileSize) return false;
  if (file.substr(0, kMagic.size()) != kMagic || static_cast<uint8_t>(file[kMagic.size()]) != kVersion) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint8_t* nonce = bytes + kHeaderSize;
  const uint8_t* cipher = nonce + kNonceSize;
  const size_t cipherSize = file.size() - kHeaderSize - kNonceSize - kTagSize;
  uint8_t tag[kTagSize];
  // Copied because the control call that sets the tag takes a non-const pointer.
  std::copy(cipher + cipherSize, cipher + cipherSize + kTagSize, tag);
  plain.resize(cipherSize);

  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0, finalLen = 0;
  // `plain` is filled before the final call checks the tag, so its content counts only when this
  // returns true.
  return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
         EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) == 1 &&
         EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes, kHeaderSize) == 1 &&
         EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &len, cipher,
                           static_cast<int>(cipherSize)) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + len, &finalLen) == 1;
}

}  // namespace

Keychain::Keychain(fs::path folder) : folder_(std::move(folder)) { load(); }

Keychain::~Keychain() { forget(); }

Keychain& Keychain::standard() {
  static Keychain keychain(AppFolders::sandboxRoot() / "Library" / "Keychains");
  const fs::path wanted = AppFolders::sandboxRoot() / "Library" / "Keychains";
  platform::MutexLock lock(keychain.mutex_);
  // The static above takes its folder from the first call only. Comparing on each call makes the
  // keychain follow a sandbox root that has changed since, and load() drops the former folder's
  // items from memory.
  if (keychain.folder_ != wanted) {
    keychain.folder_ = wanted;
    keychain.load();
  }
  return keychain;
}

fs::path Keychain::itemsFile() const {
  // The lock is needed because standard() can change folder_.
  platform::MutexLock lock(mutex_);
  return folder_ / "Keychain.dat";
}

fs::path Keychain::keyFile() const {
  platform::MutexLock lock(mutex_);
  return folder_ / "Keychain.key";
}

void Keychain::forget() {
  OPENSSL_cleanse(key_.data(), key_.size());
  hasKey_ = false;
  wipe(items_);
}

void Keychain::load() {
  forget();
  std::error_code ec;
  const fs::path keyPath = folder_ / "Keychain.key";
  const fs::path itemsPath = folder_ / "Keychain.dat";
  const bool haveItems = fs::exists(itemsPath, ec);
  if (fs::exists(keyPath, ec)) {
    SecretBuffer key;
    // The cap is one byte above the key size, so a 33-byte file is read and fails the size test
    // below. A longer one reads as nothing and fails it too.
    if (auto bytes = AtomicFile::read(keyPath, kKeySize + 1)) key.bytes = std::move(*bytes);
    if (key.bytes.size() == kKeySize) {
      std::copy(key.bytes.begin(), key.bytes.end(), key_.begin());
      hasKey_ = true;
    } else {
      // hasKey_ stays false, so the next commit() makes a new key and replaces both files.
      Log::error("keychain key file %s is unreadable or malformed; stored items are lost", keyPath.c_str());
    }
  } else if (haveItems) {
    Log::error("keychain key file %s is missing; stored items are lost", keyPath.c_str());
  }
  // A key without an items file is no error: commit() stores the key first, so a failed items
  // write can leave one.
  if (!hasKey_ || !haveItems) return;

  SecretBuffer plain;
  Items parsed;
  const auto file = AtomicFile::read(itemsPath, kMaxFileSize);
  if (!file || !decrypt(key_.data(), *file, plain.bytes) || !parse(plain.bytes, parsed)) {
    wipe(parsed);
    // The key stays: the next write replaces the damaged file under it.
    Log::error("keychain file %s failed authentication or is malformed; starting empty", itemsPath.c_str());
    return;
  }
  // forget() has emptied items_, so `parsed` is left with an empty map and nothing to wipe.
  items_.swap(parsed);
}

// Makes the key at the first write, so merely opening a keychain creates no file. The key is on
// disk before anything is encrypted under it; otherwise a crash could leave items that no stored
// key opens.
bool Keychain::ensureKey() {
  if (hasKey_) return true;
  if (RAND_bytes(key_.data(), static_cast<int>(key_.size())) != 1) return false;
  const std::string_view keyBytes(reinterpret_cast<const char*>(key_.data()), key_.size());
  if (!AtomicFile::write(folder_ / "Keychain.key", keyBytes, 0600)) {
    // With hasKey_ still false, the next attempt draws a new key.
    OPENSSL_cleanse(key_.data(), key_.size());
    return false;
  }
  hasKey_ = true;
  return true;
}

bool Keychain::commit(Items items) {
  if (!AppFolders::makePrivateFolder(folder_) || !ensureKey()) {
    Log::error("keychain in %s cannot be written", folder_.c_str());
    return false;
  }
  SecretBuffer plain;
  serialize(items, plain.bytes);
  std::string file;
  const bool encrypted = encrypt(key_.data(), plain.bytes, file);
  if (!encrypted) Log::error("keychain: encryption failed; nothing stored");
  const bool ok = encrypted && AtomicFile::write(folder_ / "Keychain.dat", file, 0600);
  // Swapped only once the file is in place, so after a failed write get() still returns the former
  // items.
  if (ok) items_.swap(items);
  wipe(items);  // the superseded or the refused copy
  return ok;
}

std::optional<std::string> Keychain::get(const std::string& service, const std::string& account) const {
  platform::MutexLock lock(mutex_);
  const auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  // The returned text is the caller's own copy, which the wiping here does not reach.
  return it->second;
}

bool Keychain::set(const std::string& service, const std::string& account, const std::string& value) {
  platform::MutexLock lock(mutex_);
  // A full copy is edited because commit() rewrites the whole file and may fail.
  Items items = items_;
  items[{service, account}] = value;
  const bool ok = commit(std::move(items));
  if (!ok) Log::error("keychain item for service %s could not be stored", service.c_str());
  return ok;
}

bool Keychain::remove(const std::string& service, const std::string& account) {
  platform::MutexLock lock(mutex_);
  // An absent item returns false without touching the disk, so false can mean not found as well as
  // not written.
  if (items_.count({service, account}) == 0) return false;
  Items items = items_;
  items.erase({service, account});
  return commit(std::move(items));
}

}  // namespace platform
