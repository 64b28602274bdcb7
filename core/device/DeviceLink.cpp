#include "core/device/DeviceLink.h"

#include <memory>
#include <vector>

DeviceLink::DeviceLink(MidiTransport& transport)
    : transport_(transport),
      input(transport.createInput()),
      output(transport.createOutput()),
      probe_(transport.createOutput()) {}

int DeviceLink::elapsedMs(Clock::time_point since) const {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(transport_.now() - since).count());
}

void DeviceLink::pause(Clock::time_point since) {
  if (idlePause_.count() > 0 && transport_.now() - since >= spinTime_) transport_.sleepFor(idlePause_);
}

void DeviceLink::settle() { transport_.sleepFor(std::chrono::milliseconds(kPortSettleMs)); }

std::pair<std::string, std::string> DeviceLink::portNames() const {
  return {transport_.inputPortName(inputPort_), transport_.outputPortName(outputPort_)};
}

void DeviceLink::poll(bool rescan) {
  const int inputCount = transport_.inputPortCount();
  const int outputCount = transport_.outputPortCount();
  if (inputCount == knownInputCount && outputCount == knownOutputCount && !rescan) return;

  // The module's own ports are closed before the search opens any.
  input->closePort();
  output->closePort();
  inputPort_ = outputPort_ = -1;

  std::vector<std::unique_ptr<MidiInPort>> inputs;
  for (int i = 0; i < inputCount; ++i) {
    inputs.push_back(transport_.createInput());
    inputs.back()->openPort(i);
  }
  settle();

  MidiBytes message;
  // A search can take a second for every output that stays silent; the
  // sink may stop it (the editor closing), and the next poll searches anew.
  bool stopped = false;
  for (int o = 0; o < outputCount && outputPort_ < 0 && !stopped; ++o) {
    probe_->openPort(o);
    settle();
    probe_->sendMessage(kIdentityRequest, sizeof kIdentityRequest);
    const auto sent = transport_.now();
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
      stopped = sink().cancelRequested();
    } while (outputPort_ < 0 && elapsedMs(sent) < kIdentityTimeoutMs && !stopped);
    probe_->closePort();
  }
  inputs.clear();

  if (inputPort_ >= 0) input->openPort(inputPort_);
  if (outputPort_ >= 0) output->openPort(outputPort_);
  if (isConnected()) settle();
  if (stopped && !isConnected()) return;
  knownInputCount = inputCount;
  knownOutputCount = outputCount;
}
