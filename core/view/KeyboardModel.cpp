/*
 * Tracks the held key and returns the note events each gesture causes. State changes before the
 * events are sent, so the caller must send all of them to stay in step.
 */
#include "core/view/KeyboardModel.h"

KeyboardModel::NoteEvents KeyboardModel::press(int note) {
  pressed_ = note;
  return {{true, note}};
}

KeyboardModel::NoteEvents KeyboardModel::doubleClick(int note) {
  if (pressed_ != kNoKey) return {};
  return press(note);
}

KeyboardModel::NoteEvents KeyboardModel::slideTo(int note) {
  if (note == pressed_) return {};
  NoteEvents events;
  // The old note ends before the new one starts: sliding from 60 to 62 gives off 60, then on 62.
  if (pressed_ != kNoKey) events.push_back({false, pressed_});
  pressed_ = note;
  events.push_back({true, note});
  return events;
}

KeyboardModel::NoteEvents KeyboardModel::release() {
  if (pressed_ == kNoKey) return {};
  const int note = pressed_;
  pressed_ = kNoKey;
  return {{false, note}};
}

std::optional<KeyboardModel::NoteEvent> KeyboardModel::setKeyState(KeyRole which, int note, bool send) {
  (which == PRESSED_KEY ? pressed_ : marked_) = note;
  if (!send) return std::nullopt;
  return NoteEvent{note > 0, pressed_};
}
