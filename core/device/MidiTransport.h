#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using MidiBytes = std::vector<std::uint8_t>;

// One MIDI input port of a transport: opened by index among the ports of
// other programs, read by polling. A port that failed to open stays closed
// and yields nothing.
class MidiInPort {
 public:
  virtual ~MidiInPort() = default;
  // Closes, then opens input port `index`; SysEx passes, timing clock, time
  // code and active sensing do not.
  virtual void openPort(int index) = 0;
  virtual void closePort() = 0;
  virtual bool isOpen() const = 0;
  // The oldest queued message into `message` (empty when none is queued).
  // Leaves `message` alone when the port is closed. Never waits.
  virtual void getMessage(MidiBytes& message) = 0;
};

// One MIDI output port of a transport.
class MidiOutPort {
 public:
  virtual ~MidiOutPort() = default;
  // Closes, then opens output port `index` (a negative index opens port 0).
  virtual void openPort(int index) = 0;
  virtual void closePort() = 0;
  virtual bool isOpen() const = 0;
  // The bytes as one MIDI message; nothing when the port is closed.
  virtual void sendMessage(const std::uint8_t* bytes, std::size_t count) = 0;
};

// What the device link needs of the MIDI system and of time: port lists,
// port objects and a clock to wait by. The product runs over the MIDI
// library and the steady clock; tests run the simulated module in memory
// with a clock they move themselves, so that time-outs cost no real time.
class MidiTransport {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~MidiTransport() = default;
  // The ports of other programs: the editor's own ports are not listed.
  virtual int inputPortCount() = 0;
  virtual int outputPortCount() = 0;
  // At most 128 characters; "None" for a negative index, empty when the
  // port cannot be named.
  virtual std::string inputPortName(int index) = 0;
  virtual std::string outputPortName(int index) = 0;
  virtual std::unique_ptr<MidiInPort> createInput() = 0;
  virtual std::unique_ptr<MidiOutPort> createOutput() = 0;
  // The longest message an output delivers; a longer one may be dropped
  // without a word, so it must never be sent.
  virtual std::size_t maxMessageBytes() { return std::numeric_limits<std::size_t>::max(); }

  virtual Clock::time_point now() { return Clock::now(); }
  virtual void sleepFor(std::chrono::nanoseconds duration);
};
