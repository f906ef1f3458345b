/*
 * Routes received media packets to per-speaker channels and keeps endpoints, channels and the two
 * play devices consistent with each other. An endpoint owns up to two channels, one per device,
 * while a second index from channel id to raw pointer lets InsertRtpFrame and the loss queries
 * find a channel directly. Endpoints can be added only after Open succeeds, and CreateRecvChannel
 * needs both an existing endpoint and an open device. Teardown runs the other way: DropChannel
 * takes a channel out of the index and its device before destroying it, and Close removes the
 * endpoints before the devices.
 */
#include "media/CRtpStack.h"

#include <cstring>
#include <random>

#include "media/CAudioRenderDevice.h"
#include "media/CBaseNetWork.h"
#include "media/CRtpDataFrame.h"
#include "media/CVideoRenderDevice.h"
#include "media/MediaTrace.h"

// The random value is cut to 16 bits, so PackUserData's sequence numbers start anywhere in 0 to
// 65535 and wrap to 0.
CRtpStack::CRtpStack() : m_packetCounter(static_cast<uint16_t>(std::random_device{}())) {}

CRtpStack::~CRtpStack() { Close(); }

CRenderDevice* CRtpStack::PlayDevice(unsigned char index) {
  platform::MutexLock guard(m_deviceLock);
  // The stack keeps ownership: the pointer is good only until ClosePlayDevice resets the slot.
  return index < 2 ? m_devices[index].get() : nullptr;
}

bool CRtpStack::OpenPlayDevice(unsigned char index) {
  platform::MutexLock guard(m_deviceLock);
  auto& slot = m_devices[index];
  if (!slot) {
    if (index == 0) {
      slot = std::make_unique<CAudioRenderDevice>();
    } else {
      slot = std::make_unique<CVideoRenderDevice>();
    }
  }
  // Closing first lets one path serve both a new device and a repeated Open, which reuses the
  // existing object.
  slot->CloseDevice();
  return slot->OpenDevice(index);
}

void CRtpStack::ClosePlayDevice(unsigned char index) {
  platform::MutexLock guard(m_deviceLock);
  if (!m_devices[index]) return;
  m_devices[index]->CloseDevice();
  m_devices[index].reset();
}

int CRtpStack::Open() {
  // A failed audio device skips the video one; Close then releases whatever was made, so a failed
  // Open leaves both slots empty.
  if (!OpenPlayDevice(0) || !OpenPlayDevice(1)) {
    Close();
    return 0;
  }
  m_bOpened = true;
  return 1;
}

void CRtpStack::Close() {
  // Cleared before the endpoints go, so that AddEndpoint refuses new ones from here on.
  m_bOpened = false;
  // Takes one id per round and lets go of the list lock before RemoveEndPoint, which locks it
  // itself. Starting again from begin() also avoids holding an iterator across the erase.
  for (;;) {
    long long id = 0;
    {
      platform::MutexLock guard(m_endpoints.lock);
      if (m_endpoints.endpoints.empty()) break;
      id = m_endpoints.endpoints.begin()->first;
    }
    RemoveEndPoint(id);
  }
  ClosePlayDevice(0);
  ClosePlayDevice(1);
}

int CRtpStack::AddEndpoint(long long id) {
  if (!m_bOpened) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  // A duplicate id is refused and the existing endpoint keeps its channels and settings.
  if (m_endpoints.FindEndpoint(id)) return 0;
  m_endpoints.endpoints.emplace(id, std::make_unique<STRU_ENDPOINT_INFO>(id));
  return 1;
}

int CRtpStack::SetEndpointCapability(long long id, unsigned capability) {
  if (!m_bOpened) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (!e) return 0;
  e->capability = capability;
  return 1;
}

int CRtpStack::GetEndpointCapability(long long id, unsigned& capability) {
  if (!m_bOpened) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (!e) return 0;
  capability = e->capability;
  return 1;
}

int CRtpStack::SetEndpointIpAddr(long long id, const char* address, unsigned short port, bool flag) {
  if (!m_bOpened) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (!e) return 0;
  e->address = address ? std::string(address, strnlen(address, 15)) : std::string();
  e->port = port;
  e->addressFlag = flag;
  return 1;
}

void CRtpStack::DropChannel(STRU_ENDPOINT_INFO& endpoint, unsigned char device) {
  std::unique_ptr<CRecvChannel>& channel = endpoint.channels[device];
  if (!channel) return;
  // Read now because the index and the device both need the id, and the channel is gone by the
  // end.
  const unsigned id = channel->GetChannelID();
  auto it = m_endpoints.channels.find(id);
  // The pointer is compared too, so an entry under the same id that belongs to another channel
  // stays.
  if (it != m_endpoints.channels.end() && it->second == channel.get()) m_endpoints.channels.erase(it);
  {
    platform::MutexLock guard(m_deviceLock);
    // The device's own lock waits for a pull in progress.
    if (m_devices[device]) m_devices[device]->RemoveRecvChannel(id);
  }
  channel->CloseChannel();
  channel.reset();
}

int CRtpStack::RemoveEndPoint(long long id) {
  platform::MutexLock guard(m_endpoints.lock);
  auto it = m_endpoints.endpoints.find(id);
  if (it == m_endpoints.endpoints.end()) return 0;
  // Both channels must be dropped first: erasing the endpoint alone would destroy them while the
  // index and the play devices still held raw pointers.
  DropChannel(*it->second, 0);
  DropChannel(*it->second, 1);
  m_endpoints.endpoints.erase(it);
  return 1;
}

int CRtpStack::CreateRecvChannel(long long id, unsigned char device, unsigned channelId, CChannelConfig* config) {
  if (device > 1 || !config || !PlayDevice(device)) return 0;
  STRU_ENDPOINT_INFO* endpoint = nullptr;
  {
    platform::MutexLock guard(m_endpoints.lock);
    endpoint = m_endpoints.FindEndpoint(id);
    if (!endpoint) return 0;
    if (m_endpoints.FindChannel(channelId) || endpoint->channels[device]) {
      MEDIA_TRACE(1, "CRtpStack::CreateRecvChannel: channel " << channelId << " exists");
      return 0;
    }
  }
  // The channel is built without the list lock, so packets for other channels keep flowing
  // meanwhile. The checks above therefore only reject early, and the ones below decide.
  auto channel = std::make_unique<CRecvChannel>(id, endpoint);
  channel->SetChannelID(channelId);
  channel->SetDeviceGuid(m_pDeviceGuid.get());
  if (!channel->CreateChannel(device, config)) return 0;
  // Kept because the move below empties the unique_ptr, while the index and the device still need
  // the address.
  CRecvChannel* raw = channel.get();
  {
    platform::MutexLock guard(m_endpoints.lock);
    // The endpoint may have gone, or the id been taken, while the channel was being made.
    if (m_endpoints.FindEndpoint(id) != endpoint || endpoint->channels[device] || m_endpoints.FindChannel(channelId)) {
      // Nothing refers to this channel yet, so closing it is enough and the unique_ptr destroys it
      // on return.
      channel->CloseChannel();
      return 0;
    }
    endpoint->channels[device] = std::move(channel);
    m_endpoints.channels.emplace(channelId, raw);
  }
  platform::MutexLock guard(m_deviceLock);
  if (m_devices[device]) m_devices[device]->AddRecvChannel(raw);
  return 1;
}

void CRtpStack::SetChannelPlayState(long long id, unsigned char device, bool on) {
  if (device > 1) return;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (e && e->channels[device]) e->channels[device]->SetPlayState(on);
}

void CRtpStack::SetExtMediaProcessing(long long id, unsigned char device, IMediaProcess* hook) {
  if (device > 1) return;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (e && e->channels[device]) e->channels[device]->SetExtMediaProcessing(hook);
}

// 0 means that the device index, the endpoint or the channel does not exist.
unsigned CRtpStack::GetRecvChannelID(long long id, unsigned char device) {
  if (device > 1) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  return e && e->channels[device] ? e->channels[device]->GetChannelID() : 0;
}

void CRtpStack::RemoveRecvChannel(long long id, unsigned char device) {
  if (device > 1) return;
  platform::MutexLock guard(m_endpoints.lock);
  STRU_ENDPOINT_INFO* e = m_endpoints.FindEndpoint(id);
  if (e) DropChannel(*e, device);
}

// Returns 0 when the packet is malformed, has no channel or is refused by it, 1 when it is taken,
// and 2 when it is taken and opened a gap in the sequence, which tells the caller that packets are
// missing.
int CRtpStack::InsertRtpFrame(const char* datagram, int length) {
  if (!datagram || length < CRtpDataFrame::kFixedHeader || length > CRtpDataFrame::kMaxDatagram) return 0;
  CRtpDataFrame packet(datagram, length, length);
  const int header = packet.GetHeaderSize();
  // The header size comes from the packet's own fields, so it may claim more bytes than arrived
  // and must be checked against length.
  if (header < CRtpDataFrame::kFixedHeader || header > length) return 0;
  // Clearing the low two bits does not move the limit: 99 becomes 96 and passes, 100 stays 100 and
  // is refused.
  if ((packet.GetPayloadType() & ~3) > 99) return 0;
  platform::MutexLock guard(m_endpoints.lock);
  CRecvChannel* channel = m_endpoints.FindChannel(packet.GetSSRC());
  bool openedGap = false;
  if (!channel || !channel->InsertRtpFrame(&packet, &openedGap)) return 0;
  return openedGap ? 2 : 1;
}

// The list lock is held through the channel's work, here and in the queries below, because
// DropChannel needs the same lock to destroy the channel.
int CRtpStack::CheckPackLost(unsigned channelId, unsigned short* seqs, unsigned short* ages, int maximum,
                             int reReportInterval, int firstReportAge) {
  platform::MutexLock guard(m_endpoints.lock);
  CRecvChannel* channel = m_endpoints.FindChannel(channelId);
  return channel ? channel->CheckLostFrame(seqs, ages, maximum, reReportInterval, firstReportAge) : 0;
}

bool CRtpStack::HasMissingPackets(unsigned channelId) {
  platform::MutexLock guard(m_endpoints.lock);
  CRecvChannel* channel = m_endpoints.FindChannel(channelId);
  return channel && channel->HasMissingPackets();
}

bool CRtpStack::GetChannelRecvState(unsigned channelId, int& received, int& dropped, int& requested, int& lost) {
  platform::MutexLock guard(m_endpoints.lock);
  CRecvChannel* channel = m_endpoints.FindChannel(channelId);
  return channel && channel->GetChannelRecvState(received, dropped, requested, lost);
}

int CRtpStack::GetLostFrame(unsigned channelId, unsigned short sequence, char* out, int& length) {
  platform::MutexLock guard(m_endpoints.lock);
  CRecvChannel* channel = m_endpoints.FindChannel(channelId);
  return channel && channel->GetRtpFrameData(sequence, out, length) ? 1 : 0;
}

// Command 3 with a nonzero p2 sets the jitter time of every indexed channel. The result is 0
// either way, so it does not tell whether anything changed.
int CRtpStack::RtpStackCmd(int command, int, int p2) {
  if (command != 3 || p2 == 0) return 0;
  // The list lock comes before the device lock.
  platform::MutexLock listGuard(m_endpoints.lock);
  platform::MutexLock guard(m_deviceLock);
  for (auto& entry : m_endpoints.channels) entry.second->SetJitterTime(static_cast<unsigned>(p2));
  return 0;
}

// outLength is the room in out on entry and the packet size on success: 100 bytes of data need at
// least 112 and leave 112. A refused call changes neither.
int CRtpStack::PackUserData(const char* data, int length, char* out, int& outLength) {
  if (!data || !out || length < 0 || length > CRtpDataFrame::kMaxDatagram - 12 || outLength < length + 12) return 0;
  CRtpDataFrame packet(out, outLength, 0);
  // Header fields that are not set below must go out as zero, so this comes before the version
  // byte and the setters.
  std::memset(out, 0, 12);
  out[0] = static_cast<char>(CRtpDataFrame::kVersion3);
  packet.SetPayloadType(ePayloadCtrl);
  packet.SetSequenceNumber(m_packetCounter++);
  packet.SetTimeStamp(CBaseNetWork::GetTickCount());
  std::memcpy(out + 12, data, static_cast<size_t>(length));
  outLength = length + 12;
  return 1;
}

// Reverses PackUserData but skips the header size the packet states, not a fixed 12. A 112-byte
// datagram with a 12-byte header gives 100 bytes, and an empty payload succeeds with outLength 0.
int CRtpStack::UnPackUserData(const char* datagram, int length, char* out, int& outLength) {
  if (!datagram || !out || length < CRtpDataFrame::kFixedHeader || length > CRtpDataFrame::kMaxDatagram) return 0;
  CRtpDataFrame packet(datagram, length, length);
  const int header = packet.GetHeaderSize();
  if (packet.GetPayloadType() != ePayloadCtrl || header < CRtpDataFrame::kFixedHeader || header > length) return 0;
  const int payload = length - header;
  // Too little room fails before anything is copied, and outLength keeps the caller's value.
  if (payload > outLength) return 0;
  std::memcpy(out, datagram + header, static_cast<size_t>(payload));
  outLength = payload;
  return 1;
}
