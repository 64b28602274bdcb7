// Finding the module among the MIDI ports, on a JACK server of the test's own
// with zt3-sim as the module.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/device/DeviceLink.h"
#include "ports/midi/MidiInput.h"
#include "ports/midi/MidiOutput.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/tools/SimProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A port of another program that is not the module.
struct DecoyOutput {
  RtMidiOut port{RtMidi::UNIX_JACK, "decoy"};
  explicit DecoyOutput(const char* name) { port.openVirtualPort(name); }
};
struct DecoyInput {
  RtMidiIn port{RtMidi::UNIX_JACK, "decoy"};
  explicit DecoyInput(const char* name) {
    port.ignoreTypes(false, true, true);
    port.openVirtualPort(name);
  }
  int messages() {
    int n = 0;
    std::vector<unsigned char> m;
    for (port.getMessage(&m); !m.empty(); port.getMessage(&m)) ++n;
    return n;
  }
};

TEST(DeviceDiscovery, NoPortsAtAll) {
  ASSERT_EQ(MidiInput::getPortCount(), 0) << MidiInput::getPortName(0);
  ASSERT_EQ(MidiOutput::getPortCount(), 0) << MidiOutput::getPortName(0);
  RtMidiTransport midi;
  DeviceLink link{midi};
  const auto start = Clock::now();
  link.poll(false);
  EXPECT_LT(msSince(start), 50);
  link.poll(true);
  EXPECT_FALSE(link.isConnected());
  EXPECT_EQ(link.portNames(), std::make_pair(std::string("None"), std::string("None")));
  EXPECT_EQ(MidiInput::getPortName(-1), "None");
  EXPECT_EQ(MidiInput::getPortName(5), "");
}

TEST(DeviceDiscovery, FirstOutputThatDrawsAnAnswerWinsAndLaterOnesAreNeverTried) {
  // Inputs (sources): decoy, decoy, module. Outputs (sinks): decoy, module, decoy.
  DecoyOutput in0("x0");
  DecoyInput out0("y0");
  DecoyOutput in1("x1");
  SimProcess sim({"--firmware", "1.09"});
  ASSERT_TRUE(sim.ready());
  DecoyInput out2("y2");
  ASSERT_EQ(MidiInput::getPortCount(), 3);
  ASSERT_EQ(MidiOutput::getPortCount(), 3);
  ASSERT_NE(MidiInput::getPortName(2).find("ZT3 Simulator"), std::string::npos) << MidiInput::getPortName(2);
  ASSERT_NE(MidiOutput::getPortName(1).find("ZT3 Simulator"), std::string::npos) << MidiOutput::getPortName(1);

  RtMidiTransport midi;

  DeviceLink link{midi};
  link.poll(false);
  ASSERT_TRUE(link.isConnected());
  EXPECT_EQ(link.inputPort(), 2);
  EXPECT_EQ(link.outputPort(), 1);
  EXPECT_EQ(link.firmwareVersion(), 0x0109);
  EXPECT_EQ(link.portNames().first, MidiInput::getPortName(2));
  EXPECT_EQ(link.portNames().second, MidiOutput::getPortName(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(out0.messages(), 1) << "output 0 gets the identity request";
  EXPECT_EQ(out2.messages(), 0) << "output 2 must never be tried";

  // The link's own open ports do not count: a routine poll keeps the link
  // without a search, and the module answers over the kept ports.
  const auto start = Clock::now();
  link.poll(false);
  EXPECT_LT(msSince(start), 50);
  EXPECT_EQ(link.requestStatus(), 0);
}

TEST(DeviceDiscovery, PortCountChangesStartASearch) {
  RtMidiTransport midi;
  DeviceLink link{midi};
  link.poll(true);
  EXPECT_FALSE(link.isConnected());
  {
    SimProcess sim({"--firmware", "2.34"});
    ASSERT_TRUE(sim.ready());
    link.poll(false);
    ASSERT_TRUE(link.isConnected()) << sim.log();
    EXPECT_EQ(link.firmwareVersion(), 0x0234);
  }
  // The module is gone with its ports: the next routine poll searches again.
  link.poll(false);
  EXPECT_FALSE(link.isConnected());
  EXPECT_EQ(link.firmwareVersion(), 0x0234);
  EXPECT_EQ(link.portNames(), std::make_pair(std::string("None"), std::string("None")));
}

TEST(DeviceDiscovery, ModuleThatNeverAnswersLeavesTheLinkDisconnected) {
  SimProcess sim({"--no-identity"});
  ASSERT_TRUE(sim.ready());
  RtMidiTransport midi;
  DeviceLink link{midi};
  const auto start = Clock::now();
  link.poll(true);
  EXPECT_FALSE(link.isConnected());
  EXPECT_GE(msSince(start), 1000);
  EXPECT_EQ(sim.received("F0 7E 7F 06 01 F7"), 1);

  // Not connected: nothing is sent, every wait runs its full time.
  const auto wait = Clock::now();
  EXPECT_FALSE(link.isBootloaderActive());
  EXPECT_GE(msSince(wait), 500);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim.received("F0 3E 1A 7F 72"), 0);
}

}  // namespace
