// Room packets through the whole codec — record Pack, frame (encipher), scan,
// decipher, record UnPack — beside raw EVP AES-256-ECB enciphering and
// deciphering of the same bytes, in packets per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "foundation/CStdSerialize.h"
#include "foundation/CTcpPackBuf.h"

namespace {

const char kKey[] = "3F9A2C6E-B41D-4E85-A0C3-D92B7E16";

// A record whose body is its id and one block: the body has exactly `size` bytes.
struct STRU_BENCH_RECORD {
  unsigned short len = 0;
  char data[2048] = {};
  int Pack(char* buffer, int capacity) {
    try {
      CStdSerialize s(buffer, capacity, CStdSerialize::STORE);
      unsigned short id = 1007;
      s.Serialize(id);
      s.Serialize(data, len, sizeof data);
      return s.GetDataLen();
    } catch (int) {
      return 0;
    }
  }
  bool UnPack(char* body, int length) {
    try {
      CStdSerialize s(body, length, CStdSerialize::LOAD);
      unsigned short id = 0;
      s.Serialize(id);
      len = static_cast<unsigned short>(length - 2);
      s.Serialize(data, len, sizeof data);
      return true;
    } catch (int) {
      return false;
    }
  }
};

void BM_RoomCodec(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  CTcpPackBuf sender, receiver;
  sender.SetEncryptKey(kKey, 32);
  receiver.SetEncryptKey(kKey, 32);
  STRU_BENCH_RECORD out, in;
  out.len = static_cast<unsigned short>(size - 2);
  std::memset(out.data, 'r', out.len);
  char body[2048], frame[2100], plain[2048];
  for (auto _ : state) {
    const int bodyLen = out.Pack(body, sizeof body);
    const int frameLen = sender.Pack(body, static_cast<unsigned short>(bodyLen), frame, sizeof frame, 1);
    receiver.AppendRecvData(frame, static_cast<unsigned short>(frameLen));
    unsigned short plainLen = 0, counter = 0;
    if (!receiver.UnPack(plain, sizeof plain, plainLen, counter) || !in.UnPack(plain, plainLen)) {
      state.SkipWithError("round trip failed");
      break;
    }
    benchmark::DoNotOptimize(in.data[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_RawAesEcb(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const int rounded = (size + 15) / 16 * 16;
  EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
  const auto* key = reinterpret_cast<const unsigned char*>(kKey);
  EVP_EncryptInit_ex(enc, EVP_aes_256_ecb(), nullptr, key, nullptr);
  EVP_DecryptInit_ex(dec, EVP_aes_256_ecb(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(enc, 0);
  EVP_CIPHER_CTX_set_padding(dec, 0);
  std::vector<unsigned char> plain(static_cast<size_t>(rounded), 'r'), sealed(plain.size()), back(plain.size());
  for (auto _ : state) {
    int n = 0;
    EVP_EncryptUpdate(enc, sealed.data(), &n, plain.data(), rounded);
    EVP_DecryptUpdate(dec, back.data(), &n, sealed.data(), rounded);
    benchmark::DoNotOptimize(back[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
  EVP_CIPHER_CTX_free(enc);
  EVP_CIPHER_CTX_free(dec);
}

}  // namespace

BENCHMARK(BM_RoomCodec)->Arg(16)->Arg(256)->Arg(1948);
BENCHMARK(BM_RawAesEcb)->Arg(16)->Arg(256)->Arg(1948);
