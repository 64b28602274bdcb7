// Hostile bytes from an external keyboard's MIDI port: every note the parser
// hands over is the last status byte's message with the two data bytes just
// read, the notes do not depend on how the MIDI library cuts the stream, and
// the monophonic keyboard only ever releases the key it holds.
#include <algorithm>
#include <vector>

#include "core/shell/MidiKeyboardParser.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

using Message = MidiKeyboardParser::Message;

bool same(const Message& a, const Message& b) {
  return a.status == b.status && a.note == b.note && a.velocity == b.velocity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  // The first byte chooses the size of the pieces the stream arrives in (1..16).
  const std::size_t piece = 1 + data[0] % 16;
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;

  MidiKeyboardParser byByte;
  std::vector<Message> notes;
  int status = -1;
  int pressedKey = -1;
  for (std::size_t i = 0; i < count; ++i) {
    byByte.feed(bytes + i, 1, [&](const Message& m) {
      if (i < 2 || status < 0 || m.status != (status & 0xF0)) __builtin_trap();
      if (m.note != bytes[i - 1] || m.velocity != bytes[i] || ((m.note | m.velocity) & 0x80)) __builtin_trap();
      if (m.status != 0x80 && m.status != 0x90) __builtin_trap();
      switch (keyboardAction(m, pressedKey)) {
        case KeyboardAction::PRESS:
          pressedKey = m.note;
          break;
        case KeyboardAction::RELEASE:
          if (m.note != pressedKey) __builtin_trap();
          pressedKey = -1;
          break;
        case KeyboardAction::NONE:
          break;
      }
      notes.push_back(m);
    });
    if (bytes[i] & 0x80) status = bytes[i];
  }

  MidiKeyboardParser inPieces;
  std::vector<Message> again;
  for (std::size_t at = 0; at < count; at += piece)
    inPieces.feed(bytes + at, std::min(piece, count - at), [&](const Message& m) { again.push_back(m); });
  if (!std::equal(notes.begin(), notes.end(), again.begin(), again.end(), same)) __builtin_trap();
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  return {
      // Note on and off on channel 1, then on channel 10 by running status, velocity 0 as the release.
      {3, 0x90, 60, 100, 0x80, 60, 0, 0x99, 36, 90, 38, 0, 36, 0},
      // A controller, pitch bend and program change between notes; a clock byte inside a message.
      {1, 0xB0, 7, 127, 0x91, 64, 80, 0xE0, 0, 64, 0xC0, 5, 0x81, 64, 0x40, 0x90, 0xF8, 67, 1, 67, 0},
      // Data before any status byte, then SysEx, then a note.
      {0, 12, 34, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0x92, 72, 127},
  };
}
