/*
 * Collects a status byte and two data bytes into a message, then turns a finished note message
 * into an action on the held key.
 */
#include "core/shell/MidiKeyboardParser.h"

namespace {
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
}  // namespace

bool MidiKeyboardParser::take(std::uint8_t byte, Message& out) {
  if (byte & 0x80) {
    message_[0] = byte & 0xF0;
    count_ = 1;
    return false;
  }
  if (count_ == 0) return false;
  // count_ is 1 or 2 here, so the index stays inside message_. After 0x90, the bytes 60, 100, 62,
  // 100 complete two note-ons.
  message_[count_++] = byte;
  if (count_ < 3) return false;
  // The next two data bytes form another message with the same status.
  count_ = 1;
  if (message_[0] != kNoteOn && message_[0] != kNoteOff) return false;
  out = {message_[0], message_[1], message_[2]};
  return true;
}

KeyboardAction keyboardAction(const MidiKeyboardParser::Message& message, int pressedKey) {
  if (message.status == kNoteOn && message.velocity > 0) return KeyboardAction::PRESS;
  if (message.status == kNoteOn || message.status == kNoteOff)
    return message.note == pressedKey ? KeyboardAction::RELEASE : KeyboardAction::NONE;
  return KeyboardAction::NONE;
}
