// Room packets through the whole codec — record Pack, frame (encipher), scan,
// decipher, record UnPack — beside raw EVP AES-256-ECB enciphering and
// deciphering of the same bytes, in packets per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // Each buffer on a line of its own and about 2 KiB after the one before it, as the raw trip's
  // are: with the records side by side and the frame behind them, the record's copy into the
  // frame wrote 15 bytes above where it read modulo 4096, so its loads waited on its own
  // stores (4K aliasing).
  alignas(64) STRU_BENCH_RECORD out_;
  alignas(64) char frame_[2100];
  alignas(64) char plain_[2048];
  alignas(64) STRU_BENCH_RECORD in_;
  CTcpPackBuf sender_, receiver_;
};

// The floor: the same bytes (rounded to whole blocks) enciphered and deciphered by bare EVP.
class RawTrip {
 public:
  explicit RawTrip(int size) : rounded_((size + 15) / 16 * 16) {
    std::memset(plain_, 'r', sizeof plain_);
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
    EVP_EncryptUpdate(enc_, sealed_, &n, plain_, rounded_);
    EVP_DecryptUpdate(dec_, back_, &n, sealed_, rounded_);
    benchmark::DoNotOptimize(back_[0]);
    return true;
  }

 private:
  EVP_CIPHER_CTX* enc_ = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec_ = EVP_CIPHER_CTX_new();
  int rounded_;
  unsigned char plain_[2048], sealed_[2048], back_[2048];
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

// Trips of one kind laid out at kPlacements offsets across a 4 KiB page. Where a trip's buffers
// fall modulo 4096, against each other, the cipher contexts and the stack, changes its time
// (4K aliasing: a load waits on a store to an address with the same low 12 bits): one raw trip
// took 72-103 ns a packet at 256 bytes across these placements, and which placements are slow
// changes from process to process. Cycling through them gives every run the same mix.
template <typename Trip>
class PlacedTrips {
 public:
  static constexpr int kPlacements = 16;
  explicit PlacedTrips(int size) {
    for (int i = 0; i < kPlacements; ++i) {
      const size_t offset = static_cast<size_t>(i) * (kPage / kPlacements);
      auto block = std::make_unique<std::byte[]>(sizeof(Trip) + kPage + offset);
      const size_t toPage = (kPage - reinterpret_cast<uintptr_t>(block.get()) % kPage) % kPage;
      trips_[i] = std::construct_at(reinterpret_cast<Trip*>(block.get() + toPage + offset), size);
      blocks_[i] = std::move(block);
    }
  }
  ~PlacedTrips() {
    for (Trip* trip : trips_) std::destroy_at(trip);
  }
  PlacedTrips(const PlacedTrips&) = delete;
  PlacedTrips& operator=(const PlacedTrips&) = delete;
  Trip& At(int placement) { return *trips_[placement % kPlacements]; }

 private:
  static constexpr size_t kPage = 4096;
  static_assert(alignof(Trip) <= kPage / kPlacements);
  std::array<std::unique_ptr<std::byte[]>, kPlacements> blocks_;
  std::array<Trip*, kPlacements> trips_{};
};

// Thread CPU time of `count` trips, after two untimed ones that bring the trip's bytes back
// into the cache.
template <typename Trip>
double TimedBatch(Trip& trip, int count) {
  trip.Run();
  trip.Run();
  const double start = ThreadCpuNs();
  for (int i = 0; i < count; ++i) trip.Run();
  return ThreadCpuNs() - start;
}

// The codec and the raw cipher in alternating batches of the same thread, so that both see the
// same machine: `codec_over_raw` is the median over the batches of codec time / raw time. Each
// pair of batches uses the next placement of both trips and the pairs alternate which trip
// runs first.
void BM_CodecOverRaw(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int kBatch = 1000;
  PlacedTrips<CodecTrip> codecs(size);
  PlacedTrips<RawTrip> raws(size);
  std::vector<double> ratios;
  int pair = 0;
  for (auto _ : state) {
    CodecTrip& codec = codecs.At(pair);
    RawTrip& raw = raws.At(pair);
    double codecNs = 0;
    double rawNs = 0;
    if (pair % 2 == 0) {
      codecNs = TimedBatch(codec, kBatch);
      rawNs = TimedBatch(raw, kBatch);
    } else {
      rawNs = TimedBatch(raw, kBatch);
      codecNs = TimedBatch(codec, kBatch);
    }
    ratios.push_back(codecNs / rawNs);
    ++pair;
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["codec_over_raw"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["batches"] = static_cast<double>(ratios.size());
}

}  // namespace

BENCHMARK(BM_RoomCodec)->Arg(16)->Arg(256)->Arg(1948);
BENCHMARK(BM_RawAesEcb)->Arg(16)->Arg(256)->Arg(1948);
BENCHMARK(BM_CodecOverRaw)->Arg(16)->Arg(256)->Arg(1948)->Iterations(640);
