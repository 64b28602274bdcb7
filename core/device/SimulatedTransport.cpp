/*
 * Connects the simulated module to MIDI ports in memory. A message sent on the module's input is
 * handled at once, within the sender's call, and the replies are queued with a due time. Input
 * ports poll that queue, and a reply comes out once sleepFor() has moved the clock far enough.
 * Ports and transport share one mutex, which is not recursive, so the private helpers expect it
 * held and do not take it. Ports refer to their transport and must not outlive it.
 */
#include "core/device/SimulatedTransport.h"

#include <algorithm>
#include <cstdio>

namespace {

// Upper-case pairs with one space between them, as in "F0 3E". received() compares prefixes with
// this text, so its argument must have the same form.
std::string hex(const MidiBytes& bytes) {
  std::string text;
  // Room for a space, two digits and the terminating null.
  char digits[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", b);
    text += digits;
  }
  return text;
}

}  // namespace

// An input port: reads the module's replies when it is open on the
// module's output, nothing on any other port.
class SimulatedTransport::InPort : public MidiInPort {
 public:
  explicit InPort(SimulatedTransport& owner) : owner_(owner) {}
  ~InPort() override { closePort(); }
  void openPort(int index) override {
    // Closing comes before the lock, because closePort() takes the same mutex. It also gives back
    // this port's place in openModuleInputs_, so reopening does not count it twice.
    closePort();
    std::lock_guard lock(owner_.mutex_);
    if (index < 0 || index >= owner_.portCount()) return;
    open_ = true;
    onModule_ = owner_.isModulePort(index);
    if (onModule_) ++owner_.openModuleInputs_;
  }
  // Closing again changes nothing: onModule_ is false after the first time, so the count drops
  // once per opened port, even when the destructor follows an explicit close.
  void closePort() override {
    std::lock_guard lock(owner_.mutex_);
    // Replies on their way to a port nobody listens on any more are lost.
    if (onModule_ && --owner_.openModuleInputs_ == 0) owner_.replies_.clear();
    open_ = onModule_ = false;
  }
  bool isOpen() const override {
    std::lock_guard lock(owner_.mutex_);
    return open_;
  }
  // A closed port leaves the message untouched; an open one empties it first, so an empty message
  // means that nothing is due.
  void getMessage(MidiBytes& message) override {
    std::lock_guard lock(owner_.mutex_);
    if (!open_) return;
    message.clear();
    if (onModule_ && owner_.modulePresent_) owner_.takeDue(message);
  }

 private:
  SimulatedTransport& owner_;
  bool open_ = false;      // guarded by the owner's mutex
  bool onModule_ = false;  // guarded by the owner's mutex
};

// An output port: what it sends reaches the module when it is open on the
// module's input, and is lost on any other port.
class SimulatedTransport::OutPort : public MidiOutPort {
 public:
  explicit OutPort(SimulatedTransport& owner) : owner_(owner) {}
  void openPort(int index) override {
    std::lock_guard lock(owner_.mutex_);
    // A negative index opens port 0 here, whereas an input port stays closed.
    const int port = index < 0 ? 0 : index;
    open_ = port < owner_.portCount();
    // Decided once, at opening: silent ports added later change the module's index but do not
    // redirect a port that is already open.
    onModule_ = open_ && owner_.isModulePort(port);
  }
  void closePort() override {
    std::lock_guard lock(owner_.mutex_);
    open_ = onModule_ = false;
  }
  bool isOpen() const override {
    std::lock_guard lock(owner_.mutex_);
    return open_;
  }
  void sendMessage(const std::uint8_t* bytes, std::size_t count) override {
    std::lock_guard lock(owner_.mutex_);
    if (open_ && onModule_ && owner_.modulePresent_ && count > 0) owner_.deliverToModule(bytes, count);
  }

 private:
  SimulatedTransport& owner_;
  bool open_ = false;
  bool onModule_ = false;
};

SimulatedTransport::SimulatedTransport(SimOptions options, int silentPorts)
    : module_(options), silentPorts_(silentPorts), delayMs_(options.delayMs) {
  // No port can exist yet, so the module is filled without the lock.
  module_.load();
}

SimulatedTransport::~SimulatedTransport() = default;

// Pulling the module loses its pending replies. Ports open on it keep their state and work again
// when it returns.
void SimulatedTransport::setModulePresent(bool present) {
  std::lock_guard lock(mutex_);
  modulePresent_ = present;
  if (!present) replies_.clear();
}

void SimulatedTransport::addSilentPorts(int count) {
  std::lock_guard lock(mutex_);
  // Removing more ports than there are stops at zero: 2 and -5 give 0.
  silentPorts_ = std::max(0, silentPorts_ + count);
}

// The callback runs with the mutex held, so it must not call back into the transport.
void SimulatedTransport::setTamper(Tamper tamper) {
  std::lock_guard lock(mutex_);
  tamper_ = std::move(tamper);
}

// Counts over the whole life of the transport, including requests the module left unanswered.
int SimulatedTransport::received(const std::string& hexPrefix) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const MidiBytes& m) {
    return hex(m).compare(0, hexPrefix.size(), hexPrefix) == 0;
  }));
}

void SimulatedTransport::deliverToModule(const std::uint8_t* bytes, std::size_t count) {
  const MidiBytes message(bytes, bytes + count);
  requests_.push_back(message);
  for (auto& reply : module_.handle(message)) {
    // Nobody listens on the module's output: its answer goes nowhere.
    bool drop = openModuleInputs_ == 0;
    // The callback also sees replies that nobody listens for, and its value of drop is the one
    // that counts.
    if (tamper_) tamper_(reply.bytes, drop);
    if (drop) continue;
    // The module answers one request after the other: a late reply holds
    // back the ones behind it.
    const auto at = clock_ + std::chrono::milliseconds(delayMs_ + reply.extraDelayMs);
    // With no base delay, a reply made 600 ms late at time 0 is due at 600; one to a request at
    // 100 would be due at 100 but waits until 600 too.
    replies_.push_back({replies_.empty() ? at : std::max(at, replies_.back().at), std::move(reply.bytes)});
  }
}

// Due times never decrease along the queue, so looking at the front is enough. Each call hands out
// at most one reply.
bool SimulatedTransport::takeDue(MidiBytes& message) {
  if (replies_.empty() || replies_.front().at > clock_) return false;
  message = std::move(replies_.front().bytes);
  replies_.pop_front();
  return true;
}

int SimulatedTransport::inputPortCount() {
  std::lock_guard lock(mutex_);
  return portCount();
}

// The lock is taken in inputPortCount(); taking it here as well would deadlock.
int SimulatedTransport::outputPortCount() { return inputPortCount(); }

std::string SimulatedTransport::inputPortName(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0) return "None";
  if (index >= portCount()) return "";
  return isModulePort(index) ? "ZT3 Simulator:MIDI out" : "Other program:port " + std::to_string(index);
}

std::string SimulatedTransport::outputPortName(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0) return "None";
  if (index >= portCount()) return "";
  return isModulePort(index) ? "ZT3 Simulator:MIDI in" : "Other program:port " + std::to_string(index);
}

std::unique_ptr<MidiInPort> SimulatedTransport::createInput() { return std::make_unique<InPort>(*this); }

std::unique_ptr<MidiOutPort> SimulatedTransport::createOutput() { return std::make_unique<OutPort>(*this); }

MidiTransport::Clock::time_point SimulatedTransport::now() {
  std::lock_guard lock(mutex_);
  return clock_;
}

// Returns at once. Replies that become due wait for the next getMessage().
void SimulatedTransport::sleepFor(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  clock_ += std::chrono::duration_cast<Clock::duration>(duration);
}
