#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/device/MidiTransport.h"

class RtMidiIn;

// One MIDI input port: opened by index, read by polling (getMessage) or by a
// callback on the library's input thread. No library error escapes; a port
// that failed to open stays closed and yields nothing.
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

  // The ports of other programs: the editor's own ports are not listed.
  static int getPortCount();
  // At most 128 characters; "None" for a negative index, empty when the
  // library cannot name the port.
  static std::string getPortName(int index);

 private:
  static void deliver(double timeStamp, std::vector<unsigned char>* message, void* self);
  // The library's own reports, on whichever thread met them.
  static void report(int type, const std::string& text, void* self);

  std::unique_ptr<RtMidiIn> port_;
  Callback callback_ = nullptr;
  void* userData_ = nullptr;
  bool delivering_ = false;          // the library calls deliver
  std::atomic<bool> warned_{false};  // a warning was printed since the port opened
};
