#pragma once
#include <optional>
#include <vector>

// The keys the on-screen keyboard holds, without a window: one pressed key
// (the keyboard is monophonic), one marked key, and the note events that
// mouse presses, drags and releases produce. The window maps the pointer to a
// note and sends the events this model returns, in order.
class KeyboardModel {
 public:
  static constexpr int kNoKey = -1;

  enum KeyRole { PRESSED_KEY = 0, MARKED_KEY = 1 };

  struct NoteEvent {
    bool on;
    int note;
    bool operator==(const NoteEvent&) const = default;
  };
  using NoteEvents = std::vector<NoteEvent>;

  int pressedKey() const { return pressed_; }
  int markedKey() const { return marked_; }

  // The button went down over `note`.
  NoteEvents press(int note);
  // A double click presses the key only when no key is down yet: where the
  // toolkit also reports the second press of a double click, that press has
  // already played it.
  NoteEvents doubleClick(int note);
  // The pointer moved over `note` with the button down: a glissando releases
  // the old key and plays each new key it crosses.
  NoteEvents slideTo(int note);
  // The button went up, or the window lost the mouse.
  NoteEvents release();

  // Sets the pressed or the marked key. With `send`, an event follows that
  // carries the pressed key: a note off when `note` <= 0, else a note on.
  std::optional<NoteEvent> setKeyState(KeyRole which, int note, bool send);

 private:
  int pressed_ = kNoKey;
  int marked_ = kNoKey;
};
