#pragma once
#include <cstddef>
#include <cstdint>

// Turns the byte stream of an external MIDI keyboard into note messages.
// Runs on the MIDI library's input thread: it only collects bytes, and hands
// each complete note message to its caller, which passes it on to the GUI
// thread. Every channel is accepted; running status is understood.
class MidiKeyboardParser {
 public:
  struct Message {
    std::uint8_t status = 0;  // with the channel bits cleared: 0x80 or 0x90
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
  };

  // Calls deliver(Message) for every note-on and note-off completed by the
  // bytes. Other messages are parsed the same way and dropped.
  template <class Deliver>
  void feed(const std::uint8_t* bytes, std::size_t count, Deliver&& deliver) {
    for (std::size_t i = 0; i < count; ++i) {
      Message m;
      if (take(bytes[i], m)) deliver(m);
    }
  }

 private:
  // True when the byte completes a note message, which is then in `out`.
  bool take(std::uint8_t byte, Message& out);

  std::uint8_t message_[3] = {};
  // Bytes of the current message held; 0 before the first status byte, so
  // that data without a status byte is never taken for a note.
  int count_ = 0;
};

// What the GUI thread does with a note message, given the key the on-screen
// keyboard holds (-1 none): press the message's note, release the held key,
// or nothing. The keyboard is monophonic; a note-on with velocity 0 is a
// note-off, and a note-off for any other key than the held one does nothing.
enum class KeyboardAction { NONE, PRESS, RELEASE };
KeyboardAction keyboardAction(const MidiKeyboardParser::Message& message, int pressedKey);
