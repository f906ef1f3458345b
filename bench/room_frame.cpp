// Room packets through the whole codec — record Pack, frame (encipher), scan,
// decipher, record UnPack — beside raw EVP AES-256-ECB enciphering and
// deciphering of the same bytes, in packets per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <span>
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

// One packet through the whole codec each call: record Pack into the frame, frame (encipher in
// place), unframe straight from the bytes read (as the TCP client does), record UnPack.
class CodecTrip {
 public:
  explicit CodecTrip(int size) {
    sender_.SetEncryptKey(kKey, 32);
    receiver_.SetEncryptKey(kKey, 32);
    out_.len = static_cast<unsigned short>(size - 2);
    std::memset(out_.data, 'r', out_.len);
  }
  bool Run() {
    // The record is packed where the frame carries its body and enciphered there.
    char* body = frame_ + CTcpPackBuf::kBodyOffset;
    const int bodyLen = out_.Pack(body, CTcpPackBuf::kMaxPlainLen);
    const int frameLen = sender_.Pack(body, static_cast<unsigned short>(bodyLen), frame_, sizeof frame_, 1);
    std::span<const char> read(frame_, static_cast<size_t>(frameLen));
    unsigned short plainLen = 0, counter = 0;
    if (!receiver_.UnPackFrom(read, plain_, sizeof plain_, plainLen, counter) || !in_.UnPack(plain_, plainLen)) {
      return false;
    }
    benchmark::DoNotOptimize(in_.data[0]);
    return true;
  }

 private:
  CTcpPackBuf sender_, receiver_;
  STRU_BENCH_RECORD out_, in_;
  char frame_[2100], plain_[2048];
};

// The floor: the same bytes (rounded to whole blocks) enciphered and deciphered by bare EVP.
class RawTrip {
 public:
  explicit RawTrip(int size)
      : rounded_((size + 15) / 16 * 16),
        plain_(static_cast<size_t>(rounded_), 'r'),
        sealed_(plain_.size()),
        back_(plain_.size()) {
    const auto* key = reinterpret_cast<const unsigned char*>(kKey);
    EVP_EncryptInit_ex(enc_, EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_DecryptInit_ex(dec_, EVP_aes_256_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(enc_, 0);
    EVP_CIPHER_CTX_set_padding(dec_, 0);
  }
  ~RawTrip() {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
  }
  RawTrip(const RawTrip&) = delete;
  RawTrip& operator=(const RawTrip&) = delete;
  bool Run() {
    int n = 0;
    EVP_EncryptUpdate(enc_, sealed_.data(), &n, plain_.data(), rounded_);
    EVP_DecryptUpdate(dec_, back_.data(), &n, sealed_.data(), rounded_);
    benchmark::DoNotOptimize(back_[0]);
    return true;
  }

 private:
  EVP_CIPHER_CTX* enc_ = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec_ = EVP_CIPHER_CTX_new();
  int rounded_;
  std::vector<unsigned char> plain_, sealed_, back_;
};

template <typename Trip>
void BM_Trips(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Trip trip(size);
  for (auto _ : state) {
    if (!trip.Run()) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_RoomCodec(benchmark::State& state) { BM_Trips<CodecTrip>(state); }
void BM_RawAesEcb(benchmark::State& state) { BM_Trips<RawTrip>(state); }

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The codec and the raw cipher in alternating batches of the same thread, so that both see the
// same machine: `codec_over_raw` is the median over the batches of codec time / raw time.
void BM_CodecOverRaw(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int kBatch = 2000;
  CodecTrip codec(size);
  RawTrip raw(size);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double t0 = ThreadCpuNs();
    for (int i = 0; i < kBatch; ++i) codec.Run();
    const double t1 = ThreadCpuNs();
    for (int i = 0; i < kBatch; ++i) raw.Run();
    const double t2 = ThreadCpuNs();
    ratios.push_back((t1 - t0) / (t2 - t1));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["codec_over_raw"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["batches"] = static_cast<double>(ratios.size());
}

}  // namespace

BENCHMARK(BM_RoomCodec)->Arg(16)->Arg(256)->Arg(1948);
BENCHMARK(BM_RawAesEcb)->Arg(16)->Arg(256)->Arg(1948);
BENCHMARK(BM_CodecOverRaw)->Arg(16)->Arg(256)->Arg(1948)->Iterations(300);
