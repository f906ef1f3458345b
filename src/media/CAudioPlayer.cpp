/*
 * Stores a PCM format and discards the audio it is given; its device state stays closed
 * throughout.
 */
#include "media/CAudioPlayer.h"

bool CAudioPlayer::SetWaveFormat(unsigned rate, unsigned short channels, unsigned short bits) {
  if (m_bOpened) return false;
  m_format.channels = channels;
  m_format.samplesPerSec = rate;
  m_format.bitsPerSample = bits;
  m_format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  // 48000 Hz with a blockAlign of 4 gives 192000 bytes per second.
  m_format.avgBytesPerSec = rate * m_format.blockAlign;
  return true;
}

int CAudioPlayer::OpenDevice(const GUID*) {
  CloseDevice();
  return 0;
}

int CAudioPlayer::PlayWaveBuff(const char*, unsigned) { return 0; }

void CAudioPlayer::CloseDevice() { m_bOpened = false; }
