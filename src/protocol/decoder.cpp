/*
 * Turns the device's reply bytes into state one byte at a time, keeping everything in globals
 * between polls. An open R record takes every byte first. Otherwise 'R' opens one only for
 * bootloaders 8 to 31 of the committed DeviceInfo, 'K' commits the pending V record and flags an
 * acknowledgement, 'N' flags a refusal, 'V' opens a V record, and other bytes fill its four fields
 * in order. The K that closes an R record sets RRecordDone and is not an acknowledgement.
 */
#include "protocol/decoder.h"

DeviceInfoRecord DeviceInfo;
PendingVRecordState PendingVRecord = {0, 0, 0, 0, 0xFF};
bool VRecordSeen;
bool AckReceived;
bool RefusalReceived;
bool AbortRequested;
RRecordState RRecord;
RParserState RParser;
int16_t RRecordDone;

namespace {

constexpr uint8_t Ack = 'K';
constexpr uint8_t Refusal = 'N';
constexpr uint8_t VRecordStart = 'V';
constexpr uint8_t RRecordStart = 'R';

void RRecordByte(uint8_t b) {
  RParserState& p = RParser;
  switch (p.rState) {
    case 1:
      p.rLength = b;
      p.rIndex = 0;
      p.rState = 2;
      return;
    case 2:
      p.rState = 3;
      return;
    default:
      break;
  }
  // Past the body, bytes other than K are ignored and the parser stays in state 3.
  if (p.rIndex >= p.rLength) {
    if (b == Ack) {
      RRecordDone = 1;
      p.rState = 0;
    }
    return;
  }
  const int i = p.rIndex++;
  // Body bytes 0 to 23 are text, kept terminated; 24 and 25 are skipStart and 26 and 27
  // skipLength, low byte first; later bytes are dropped.
  if (i < RRecordTextLength) {
    RRecord.text[i] = static_cast<char>(b);
    RRecord.text[i + 1] = '\0';
  } else if (i == 24) {
    RRecord.skipStart = b;
  } else if (i == 25) {
    RRecord.skipStart = static_cast<uint16_t>((RRecord.skipStart & 0xFF) | (b << 8));
  } else if (i == 26) {
    RRecord.skipLength = b;
  } else if (i == 27) {
    RRecord.skipLength = static_cast<uint16_t>((RRecord.skipLength & 0xFF) | (b << 8));
  }
}

void DataByte(uint8_t b) {
  PendingVRecordState& v = PendingVRecord;
  switch (v.vIndex) {
    case 0: v.bootVersion = b; ++v.vIndex; break;
    case 1: v.chipCode = b; ++v.vIndex; break;
    case 2: v.boardId = b; ++v.vIndex; break;
    case 3: v.preparation = b; v.vIndex = 0xFF; break;
    default:
      // Outside a record a data byte is an old bootloader's chip code.
      VRecordSeen = false;
      v.bootVersion = 0;
      v.chipCode = b;
      break;
  }
}

void DecodeByte(uint8_t b) {
  if (RParser.rState != 0) {
    RRecordByte(b);
  } else if (b == RRecordStart && ExpectsRRecord(DeviceInfo.bootVersion)) {
    RParser.rIndex = 0;
    RParser.rState = 1;
  } else if (b == Ack) {
    DeviceInfo = {PendingVRecord.bootVersion, PendingVRecord.chipCode, PendingVRecord.boardId,
                  PendingVRecord.preparation};
    AckReceived = true;
  } else if (b == Refusal) {
    RefusalReceived = true;
  } else if (b == VRecordStart) {
    VRecordSeen = true;
    PendingVRecord.bootVersion = 1;
    PendingVRecord.vIndex = 0;
    RRecordDone = 0;
  } else {
    DataByte(b);
  }
}

}  // namespace

bool ExpectsRRecord(uint8_t bootVersion) { return bootVersion >= 8 && bootVersion <= 31; }

void DecodeReplyBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) DecodeByte(bytes[i]);
}

void ResetDeviceInfo() { DeviceInfo = {0, 0, 0, 0}; }

void ResetRRecord() {
  RParser.rState = 0;
  RRecord.text[0] = '\0';
  RRecord.skipStart = 0;
  RRecord.skipLength = 0;
}

void ResetDecoder() {
  DeviceInfo = {};
  PendingVRecord = {0, 0, 0, 0, 0xFF};
  VRecordSeen = false;
  AckReceived = false;
  RefusalReceived = false;
  AbortRequested = false;
  RRecord = {};
  RParser = {};
  RRecordDone = 0;
}
