#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/device/DeviceReplies.h"
#include "core/device/MidiTransport.h"
#include "core/device/SysexMessage.h"
#include "core/device/TransferSink.h"
#include "core/model/WavetableHeader.h"

// The editor's link to the module: the pair of MIDI ports that answered the
// identity request, and the module's commands over them. One request and at
// most one awaited reply per operation; every wait polls the input queue
// against the transport's clock. Results: 0 success, > 0 the module's result
// code (or a byte count for data reads), -1 no or a wrong reply.
class DeviceLink {
 public:
  explicit DeviceLink(MidiTransport& transport);
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Searches the ports for the module when a port count changed since the
  // last search, or when rescan is true; otherwise keeps what it has. A
  // search that the sink cancels ends early, and the next poll searches.
  void poll(bool rescan);
  bool isConnected() const { return inputPort_ >= 0 && outputPort_ >= 0; }
  // Indexes of the module's ports among the ports of other programs; -1 none.
  int inputPort() const { return inputPort_; }
  int outputPort() const { return outputPort_; }
  // The longest message the link's output can deliver.
  std::size_t maxMessageBytes() const { return transport_.maxMessageBytes(); }
  // Packed version of the last module recognised; kept when it disappears.
  int firmwareVersion() const { return firmwareVersion_; }
  // Input and output port names of the module, "None" when not connected.
  std::pair<std::string, std::string> portNames() const;

  // Where errors are logged (stderr until set). Not owned.
  void setSink(TransferSink* sink) { sink_ = sink; }
  TransferSink& sink() { return sink_ ? *sink_ : defaultSink_; }
  // How a wait polls: without a pause for its first `spin`, then with
  // `pause` between empty polls, so that a module that does not answer costs
  // no busy core for the whole time-out. The default pauses 50 us from the
  // start: on a busy machine a spinning poller takes the CPU that the sound
  // server and the module's side need, and transfers get slower, not faster.
  void setWaitPolicy(std::chrono::milliseconds spin, std::chrono::microseconds pause) {
    spinTime_ = spin;
    idlePause_ = pause;
  }
  // Time spent waiting for replies since the link was made.
  std::chrono::nanoseconds waitTime() const { return waited_; }
  // A pause by the transport's clock: the real one over MIDI, the test's
  // own over the in-memory module, where it costs no real time.
  void sleepFor(std::chrono::nanoseconds duration) { transport_.sleepFor(duration); }

  // --- The module's commands ---
  void sendBytes(const std::uint8_t* bytes, std::size_t count);
  void sendMessage(const SysexMessage& message);
  // The first message of any kind within timeoutMs; empty when none came.
  void receive(MidiBytes& message, int timeoutMs);
  // The reply to a read request, passing over late replies to other reads.
  void receiveAnswerTo(const SysexMessage& request, MidiBytes& reply);
  int receiveResult(int timeoutMs);
  // The status byte, skipping any other message for up to 500 ms; -1 when none.
  int requestStatus();
  bool isBootloaderActive();
  void enterBootloader();
  void leaveBootloader();
  void calibrate();
  int writeWavetableMetadata(int kind, int slot, const WavetableHeader& header);
  int readWavetableMetadata(int kind, int slot, WavetableHeader& header);
  // count: 1 to 128 bytes of chunk `index`.
  int writeWavetableData(int kind, int slot, int index, const std::uint8_t* bytes, int count);
  // Reads chunk `index` into buffer[0..count): never more, whatever arrives.
  int readWavetableData(int kind, int slot, int index, std::uint8_t* buffer, int count);

 private:
  using Clock = MidiTransport::Clock;
  int elapsedMs(Clock::time_point since) const;
  // Between two empty polls of a wait that began at `since`.
  void pause(Clock::time_point since);
  // A connection that a sound server (JACK) has just made carries messages
  // only from one of its next cycles on: a request sent at once, or the
  // reply to it, can be lost. Freshly opened ports get this long first.
  static constexpr int kPortSettleMs = 30;
  void settle();
  // A result reply names no request: one that came too late for an earlier
  // write must not pass for the answer to the next. Nothing is awaited
  // before a write, so whatever is queued then is stale.
  void dropStaleReplies();

  int inputPort_ = -1;
  int outputPort_ = -1;
  MidiTransport& transport_;
  std::unique_ptr<MidiInPort> input;
  std::unique_ptr<MidiOutPort> output;
  // The search moves one output from port to port: a port object of the
  // MIDI library may still be served by the library's own thread for a
  // moment after it is closed, and destroying one per port invites a crash.
  std::unique_ptr<MidiOutPort> probe_;
  int firmwareVersion_ = 0;
  // Port counts seen by the last search.
  int knownInputCount = 0;
  int knownOutputCount = 0;
  TransferSink* sink_ = nullptr;
  TransferSink defaultSink_;
  std::chrono::milliseconds spinTime_{0};
  std::chrono::microseconds idlePause_{50};
  std::chrono::nanoseconds waited_{0};
};
