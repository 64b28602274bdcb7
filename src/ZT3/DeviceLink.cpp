/*
 * Finds the module by trial: poll opens the inputs, sends an identity request through one output
 * after another and watches the inputs for a reply. The pair that answers becomes the link's own
 * ports. Later polls return early until a port count changes or a rescan is asked for.
 */
#include "src/ZT3/DeviceLink.h"

#include <memory>
#include <thread>
#include <vector>

int DeviceLink::elapsedMs(Clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void DeviceLink::pause(Clock::time_point since) const {
  // Spins until spinTime_ has passed since the request, then sleeps between empty rounds; a zero
  // idlePause_ spins throughout.
  if (idlePause_.count() > 0 && Clock::now() - since >= spinTime_) std::this_thread::sleep_for(idlePause_);
}

void DeviceLink::settle() { std::this_thread::sleep_for(std::chrono::milliseconds(kPortSettleMs)); }

std::pair<std::string, std::string> DeviceLink::portNames() const {
  return {MidiInput::getPortName(inputPort_), MidiOutput::getPortName(outputPort_)};
}

void DeviceLink::poll(bool rescan) {
  const int inputCount = MidiInput::getPortCount();
  const int outputCount = MidiOutput::getPortCount();
  if (inputCount == knownInputCount && outputCount == knownOutputCount && !rescan) return;

  // The module's own ports are closed before the search opens any.
  input.closePort();
  output.closePort();
  // -1 means no port; a reply sets outputPort_, which ends the search loops.
  inputPort_ = outputPort_ = -1;

  std::vector<std::unique_ptr<MidiInput>> inputs;
  for (int i = 0; i < inputCount; ++i) {
    inputs.push_back(std::make_unique<MidiInput>());
    inputs.back()->openPort(i);
  }
  settle();

  MidiBytes message;
  for (int o = 0; o < outputCount && outputPort_ < 0; ++o) {
    MidiOutput probe;
    probe.openPort(o);
    settle();
    probe.sendMessage(kIdentityRequest, sizeof kIdentityRequest);
    const auto sent = Clock::now();
    // A round reads each input once; a round that has begun is finished.
    do {
      bool anyMessage = false;
      for (int i = 0; i < inputCount && outputPort_ < 0; ++i) {
        message.clear();
        inputs[static_cast<std::size_t>(i)]->getMessage(message);
        anyMessage = anyMessage || !message.empty();
        if (isIdentityReply(message)) {
          inputPort_ = i;
          outputPort_ = o;
          firmwareVersion_ = identityFirmwareVersion(message);
        }
      }
      if (!anyMessage) pause(sent);
    } while (outputPort_ < 0 && elapsedMs(sent) < kIdentityTimeoutMs);
    probe.closePort();
  }
  // The search lets go of its inputs before the link reopens the matching one.
  inputs.clear();

  if (inputPort_ >= 0) input.openPort(inputPort_);
  if (outputPort_ >= 0) output.openPort(outputPort_);
  if (isConnected()) settle();
  // Stored even when nothing answered, so a fruitless search is not repeated on every poll.
  knownInputCount = inputCount;
  knownOutputCount = outputCount;
}
