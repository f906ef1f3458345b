/*
 * Lets code written against the RTP stack interface run in a test with no network behind it.
 * Endpoint and receive channel calls append text to one shared log in call order, while loss and
 * statistics queries search lists of rows keyed by channel id, which the test can change between
 * calls. Apart from the open flag, the remaining overrides record nothing. The lists have no lock,
 * so calls and edits need to come from one thread at a time.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media/CChannelConfig.h"
#include "media/IRtpStackV2.h"

namespace mediatest {

// A stack that records what the media library asks of it and answers loss checks and
// statistics from tables the test fills.
class FakeRtpStack : public IRtpStackV2 {
 public:
  struct Lost {
    unsigned short seq;
    unsigned short age;
  };
  struct Stats {
    int received, dropped, requested, lost;
  };

  int Open() override { return opened = true; }
  void Close() override { opened = false; }
  bool IsOpened() override { return opened; }
  int AddEndpoint(long long id) override {
    calls.push_back("add " + std::to_string(id));
    return 1;
  }
  int SetEndpointCapability(long long, unsigned) override { return 1; }
  int GetEndpointCapability(long long, unsigned&) override { return 1; }
  int SetEndpointIpAddr(long long, const char*, unsigned short, bool) override { return 1; }
  int RemoveEndPoint(long long id) override {
    calls.push_back("remove " + std::to_string(id));
    return 1;
  }
  int PackUserData(const char*, int, char*, int&) override { return 0; }
  int UnPackUserData(const char*, int, char*, int&) override { return 0; }
  void GetLocalCapability(unsigned& c) override { c = 0; }
  int GetLocalVideoInfo(void*) override { return 0; }
  int GetLocalAudioInfo(void*) override { return 0; }
  int EnCodecMediaData(unsigned char, const char*, int) override { return 0; }
  int PackRtpFrame(unsigned char, char*, int&) override { return 0; }
  int GetUnSendFrame(unsigned char, char*, int&) override { return 0; }
  int GetSenderState(unsigned, int&, int&) override { return 0; }
  int CreateSendChannel(unsigned char, unsigned, CChannelConfig*) override { return 0; }
  unsigned GetSendChannelID(unsigned char) override { return 0; }
  void RemoveSendChannel(unsigned char) override {}
  int GetLostFrame(unsigned, unsigned short, char*, int&) override { return 0; }
  void SetCodecQuality(unsigned char, unsigned short) override {}
  // to_string promotes the unsigned char device to int, so id 5, device 1 and channel 1000 are
  // logged as "channel 5 1 1000", with a digit and not a raw character.
  int CreateRecvChannel(long long id, unsigned char device, unsigned channelId, CChannelConfig* config) override {
    calls.push_back("channel " + std::to_string(id) + " " + std::to_string(device) + " " + std::to_string(channelId));
    // Stored by value, so the test can look at the settings after the call has returned; config
    // must not be null.
    configs.push_back(*config);
    return 1;
  }
  void SetChannelPlayState(long long, unsigned char, bool) override {}
  void SetExtMediaProcessing(long long, unsigned char, IMediaProcess*) override {}
  unsigned GetRecvChannelID(long long, unsigned char) override { return 0; }
  void RemoveRecvChannel(long long id, unsigned char device) override {
    calls.push_back("drop " + std::to_string(id) + " " + std::to_string(device));
  }
  int InsertRtpFrame(const char*, int) override { return 0; }
  bool HasMissingPackets(unsigned channelId) override {
    for (const auto& [id, l] : lost) {
      if (id == channelId) return true;
    }
    return false;
  }
  // Rows come out in table order and stay in the table, so the same losses are reported again on
  // the next call until the test removes them.
  int CheckPackLost(unsigned channelId, unsigned short* seqs, unsigned short* ages, int maximum, int, int) override {
    int n = 0;
    for (const auto& [id, l] : lost) {
      // The bound keeps the writes inside the caller's arrays: three rows for a channel with
      // maximum 2 return 2 and skip the third.
      if (id == channelId && n < maximum) {
        seqs[n] = l.seq;
        ages[n] = l.age;
        ++n;
      }
    }
    return n;
  }
  // The first row for the channel wins; without one the four outputs keep whatever the caller had
  // in them.
  bool GetChannelRecvState(unsigned channelId, int& r, int& d, int& q, int& l) override {
    for (const auto& [id, s] : stats) {
      if (id != channelId) continue;
      r = s.received;
      d = s.dropped;
      q = s.requested;
      l = s.lost;
      return true;
    }
    return false;
  }
  int BeginRecMedia(long long, const char*) override { return 0; }
  int BeginRecAudio(long long, const char*) override { return 0; }
  int GetCurrRecUser() override { return 0; }
  int GetCurrRecType() override { return 0; }
  void StopRecMedia() override {}
  void AppendVideoRecData(const char*, int) override {}
  void AppendAudioRecData(const char*, int) override {}
  int RtpStackCmd(int, int, int) override { return 0; }

  // Calls without the endpoint's placeholder address, in order.
  std::vector<std::string> calls;
  std::vector<CChannelConfig> configs;
  std::vector<std::pair<unsigned, Lost>> lost;
  std::vector<std::pair<unsigned, Stats>> stats;
  // Starts open, so a test need not call Open first.
  bool opened = true;
};

}  // namespace mediatest
