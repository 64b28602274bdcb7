#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/device/MidiTransport.h"
#include "ports/midi/MidiClients.h"

class RtMidiIn;

// One MIDI input port: opened by index, read by polling (getMessage) or by a
// callback on the library's input thread. Polled messages wait in a queue of
// 100; beyond that they are dropped, with one line on standard output. No
// library error escapes; a port that failed to open stays closed and yields
// nothing.
class MidiInput : public MidiInPort {
 public:
  using Callback = void (*)(const std::uint8_t* bytes, std::size_t count, void* userData);

  MidiInput();
  ~MidiInput() override;
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Closes, then opens input port `index`; SysEx passes the filter, timing
  // clock, time code and active sensing do not.
  void openPort(int index) override;
  void closePort() override;
  bool isOpen() const override;
  // The oldest queued message into `message` (empty when none is queued).
  // Leaves `message` alone when the port is closed. Never waits.
  void getMessage(MidiBytes& message) override;
  void setCallback(Callback callback, void* userData);
  // Polled messages waiting to be read, and those dropped because the queue
  // was full, since the port was opened.
  std::size_t waitingMessages() const;
  std::size_t droppedMessages() const;

  // The ports of other programs: the editor's own ports are not listed.
  static int getPortCount();
  // At most 128 characters; "None" for a negative index, empty when the
  // library cannot name the port.
  static std::string getPortName(int index);

 private:
  // On the library's thread: to the callback, or into the queue.
  static void deliver(double timeStamp, std::vector<unsigned char>* message, void* self);

  RtMidiIn* library() const;
  void listen();

  std::unique_ptr<MidiClient<RtMidiIn>> port_;
  mutable std::mutex mutex_;  // guards what follows, which deliver shares
  Callback callback_ = nullptr;
  void* userData_ = nullptr;
  std::deque<MidiBytes> queue_;
  bool warned_ = false;  // the queue overflowed and said so
  std::size_t dropped_ = 0;
};
