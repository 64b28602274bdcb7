// The module's commands over the link's pair of ports.
#include <algorithm>
#include <string>

#include "core/device/Base64.h"
#include "core/device/DeviceLink.h"

namespace {

// The command lands at byte 4, kind and slot at bytes 5 and 6, where answersAnotherRead compares
// them with a reply. The message is left open: callers append any payload, then the checksum if
// there is one, and terminate it last.
SysexMessage request(int command, int kind, int slot) {
  SysexMessage m;
  m.append(command);
  m.append(kind);
  m.append(slot);
  return m;
}

}  // namespace

// Without a connection the bytes are dropped silently; an operation that awaits a reply then runs
// into its time-out and reports -1.
void DeviceLink::sendBytes(const std::uint8_t* bytes, std::size_t count) {
  if (isConnected()) output->sendMessage(bytes, count);
}

void DeviceLink::sendMessage(const SysexMessage& message) { sendBytes(message.data(), message.size()); }

void DeviceLink::receive(MidiBytes& message, int timeoutMs) {
  // A closed input leaves the message as it is: never let a stale one
  // pass for an answer.
  message.clear();
  const auto start = transport_.now();
  for (;;) {
    input->getMessage(message);
    // The queue is read before the clock is checked, so a time-out of 0 still takes a message that
    // is already there.
    if (!message.empty() || elapsedMs(start) >= timeoutMs) break;
    pause(start);
  }
  waited_ += transport_.now() - start;
}

void DeviceLink::receiveAnswerTo(const SysexMessage& request, MidiBytes& reply) {
  // A reply to an earlier request that timed out may still arrive: taken for
  // this one it would put another slot's header or another chunk's bytes in
  // its place.
  const auto sent = transport_.now();
  for (;;) {
    // All rounds share one deadline: if a late reply turns up after 200 of the 500 ms, the next
    // wait gets the remaining 300.
    receive(reply, std::max(0, kReplyTimeoutMs - elapsedMs(sent)));
    // An empty reply and a result reply also end the wait here; the caller's reader tells them
    // apart.
    if (!answersAnotherRead(reply, request.bytes)) return;
    // The late reply must not be left in place, or the caller would read it as the answer.
    if (elapsedMs(sent) >= kReplyTimeoutMs) return reply.clear();
  }
}

// Takes the first message that comes, so one of another type gives -1 even if the result follows
// it.
int DeviceLink::receiveResult(int timeoutMs) {
  MidiBytes reply;
  receive(reply, timeoutMs);
  return readResultReply(reply);
}

int DeviceLink::requestStatus() {
  static constexpr std::uint8_t kStatusRequest[] = {0xF0, kManufacturerId, kProductId, kDeviceId, kCmdStatus, 0xF7};
  sendBytes(kStatusRequest, sizeof kStatusRequest);
  const auto sent = transport_.now();
  MidiBytes reply;
  int status = -1;
  // Messages other than a status reply leave status at -1 and the wait goes on. The time is added
  // to waited_ here because receive is not used.
  while (status < 0 && elapsedMs(sent) < kReplyTimeoutMs) {
    reply.clear();
    input->getMessage(reply);
    if (reply.empty())
      pause(sent);
    else
      status = readStatusReply(reply);
  }
  waited_ += transport_.now() - sent;
  return status;
}

bool DeviceLink::isBootloaderActive() {
  const int status = requestStatus();
  // The sign is tested first because -1 has every bit set and would pass for an active bootloader.
  return status >= 0 && (status & kStatusBootloader) != 0;
}

void DeviceLink::enterBootloader() {
  static constexpr std::uint8_t kEnter[] = {0xF0, kManufacturerId, kProductId, kDeviceId, kCmdEnterBootloader, 0xF7};
  sendBytes(kEnter, sizeof kEnter);
}

void DeviceLink::leaveBootloader() {
  static constexpr std::uint8_t kLeave[] = {0xF0, kManufacturerId, kProductId, kDeviceId, kCmdLeaveBootloader, 0xF7};
  sendBytes(kLeave, sizeof kLeave);
}

void DeviceLink::calibrate() { sendBytes(&kCalibrateByte, 1); }

int DeviceLink::writeWavetableMetadata(int kind, int slot, const WavetableHeader& header) {
  dropStaleReplies();
  SysexMessage m = request(kCmdWriteMetadata, kind, slot);
  char text[kMetadataTextLength];
  // The encoder does not know the size of text: the 32 header bytes need 44 characters.
  m.appendBytes(text, static_cast<std::size_t>(base64Encode(&header, sizeof header, text)));
  m.appendXorChecksum();
  m.terminate();
  sendMessage(m);
  return receiveResult(kReplyTimeoutMs);
}

int DeviceLink::readWavetableMetadata(int kind, int slot, WavetableHeader& header) {
  SysexMessage m = request(kCmdReadMetadata, kind, slot);
  m.terminate();
  sendMessage(m);
  MidiBytes reply;
  // Nothing is drained before a read, since a late metadata reply can be recognised by the kind
  // and slot it repeats.
  receiveAnswerTo(m, reply);
  return readMetadataReply(reply, header);
}

void DeviceLink::dropStaleReplies() {
  MidiBytes stale;
  do {
    // Needed on each round: an input that leaves the message as it is would otherwise keep the
    // loop from ending.
    stale.clear();
    input->getMessage(stale);
  } while (!stale.empty());
}

int DeviceLink::writeWavetableData(int kind, int slot, int index, const std::uint8_t* bytes, int count) {
  dropStaleReplies();
  SysexMessage m = request(kCmdWriteData, kind, slot);
  m.append14(static_cast<unsigned>(index));
  char text[4 * ((kChunkSize + 2) / 3)];
  // The clamp keeps the encoder inside text: 128 bytes take 172 characters. A negative count sends
  // a chunk without data.
  const int n = base64Encode(bytes, count < 0 ? 0 : (count > kChunkSize ? kChunkSize : count), text);
  m.appendBytes(text, static_cast<std::size_t>(n));
  m.appendXorChecksum();
  m.terminate();
  sendMessage(m);
  return receiveResult(kReplyTimeoutMs);
}

int DeviceLink::readWavetableData(int kind, int slot, int index, std::uint8_t* buffer, int count) {
  SysexMessage m = request(kCmdReadData, kind, slot);
  m.append14(static_cast<unsigned>(index));
  m.terminate();
  sendMessage(m);
  MidiBytes reply;
  receiveAnswerTo(m, reply);
  // The expected size follows from kind and index, not from count: a caller may want fewer bytes,
  // but the whole chunk must have arrived.
  const int rc = readDataReply(reply, buffer, count, chunkBytes(kind, index));
  // Callers see a bad checksum as the same -1 as a missing reply; only the log tells the
  // difference.
  if (rc == kBadChecksum) {
    ZT3_LOG_ERROR(sink(), "Invalid checksum received !");
    return -1;
  }
  return rc;
}
