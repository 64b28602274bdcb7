#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/device/MidiTransport.h"
#include "core/device/SimulatedModule.h"

// A MIDI system in memory: the simulated module on a pair of ports, beside
// ports of other programs that never answer, and a clock that moves only
// when the link waits. A reply is due its delay after the request in that
// clock, so time-outs, late replies and retries take no real time and give
// the same result on every run. Any thread may use it.
class SimulatedTransport : public MidiTransport {
 public:
  // What the peer does to a reply before it goes out: change its bytes, or
  // set drop to lose it.
  using Tamper = std::function<void(MidiBytes& reply, bool& drop)>;

  // silentPorts: ports of other programs listed before the module's. The
  // module starts with the slots of options.stateDir, if any.
  explicit SimulatedTransport(SimOptions options = {}, int silentPorts = 0);
  ~SimulatedTransport() override;

  // The module's ports come and go, as when its cable is pulled.
  void setModulePresent(bool present);
  // Ports of another program appear (positive) or go (negative), in front of the module's.
  void addSilentPorts(int count);
  void setTamper(Tamper tamper);
  // Requests the module received that begin with these bytes, in hex ("F0 3E 1A 7F 12").
  int received(const std::string& hexPrefix) const;

  int inputPortCount() override;
  int outputPortCount() override;
  std::string inputPortName(int index) override;
  std::string outputPortName(int index) override;
  std::unique_ptr<MidiInPort> createInput() override;
  std::unique_ptr<MidiOutPort> createOutput() override;
  Clock::time_point now() override;
  void sleepFor(std::chrono::nanoseconds duration) override;

 private:
  class InPort;
  class OutPort;
  struct Due {
    Clock::time_point at;
    MidiBytes bytes;
  };

  // With the lock held.
  int portCount() const { return silentPorts_ + (modulePresent_ ? 1 : 0); }
  bool isModulePort(int index) const { return modulePresent_ && index == silentPorts_; }
  void deliverToModule(const std::uint8_t* bytes, std::size_t count);
  // The oldest reply that is due, for a port open on the module's output.
  bool takeDue(MidiBytes& message);

  mutable std::mutex mutex_;
  SimulatedModule module_;
  int silentPorts_;
  bool modulePresent_ = true;
  Tamper tamper_;
  Clock::time_point clock_{};
  std::deque<Due> replies_;
  std::vector<MidiBytes> requests_;
  int delayMs_;
  // Input ports open on the module's output; each reply is read by one of them.
  int openModuleInputs_ = 0;
};
