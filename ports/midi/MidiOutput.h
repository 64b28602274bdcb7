#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/device/MidiTransport.h"
#include "ports/midi/BoundedRunner.h"
#include "ports/midi/MidiClients.h"

class RtMidiOut;

// One MIDI output port. No library error escapes: failures are printed on
// standard output and leave the port as it was.
class MidiOutput : public MidiOutPort {
 public:
  // How long a message may wait for the MIDI system to take it.
  static constexpr std::chrono::milliseconds kSendLimit{2000};

  MidiOutput();
  ~MidiOutput() override;
  MidiOutput(const MidiOutput&) = delete;
  MidiOutput& operator=(const MidiOutput&) = delete;

  // Closes, then opens output port `index` (a negative index opens port 0).
  void openPort(int index) override;
  void closePort() override;
  bool isOpen() const override;
  // The bytes as one MIDI message; nothing when the port is closed. A
  // message the MIDI system does not take within kSendLimit closes the
  // port, with a line on standard output; the next openPort starts afresh.
  void sendMessage(const std::vector<std::uint8_t>& message);
  void sendMessage(const std::uint8_t* bytes, std::size_t count) override;

  // As for MidiInput: the ports of other programs only.
  static int getPortCount();
  static std::string getPortName(int index);

 private:
  RtMidiOut* library() const;

  // Shared with a send that overran, which lets go of it when it ends.
  // Both are given up after an overrun and made anew by the next openPort.
  std::shared_ptr<MidiClient<RtMidiOut>> port_;
  std::unique_ptr<BoundedRunner> sender_;
  bool everOpened_ = false;
  std::chrono::steady_clock::time_point closedAt_{};
};
