// The MIDI stack the device tests stand on: on a JACK server of the test's
// own, two RtMidi ports carry the longest message the editor sends intact.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <thread>

#include "ports/midi/MidiInput.h"

namespace {

TEST(JackMidi, VirtualPortsCarryALongSysexIntact) {
  RtMidiOut out(RtMidi::UNIX_JACK, "zt3-test-sender");
  RtMidiIn in(RtMidi::UNIX_JACK, "zt3-test-receiver");
  in.ignoreTypes(false, true, true);
  out.openVirtualPort("sysex out");

  // Find the sender's port among the receiver's sources.
  unsigned source = in.getPortCount();
  for (unsigned i = 0; i < in.getPortCount(); ++i)
    if (in.getPortName(i).find("zt3-test-sender") != std::string::npos) source = i;
  ASSERT_LT(source, in.getPortCount()) << "the sender's port is not listed";
  in.openPort(source, "sysex in");

  // The editor's longest message: a write-data chunk of 183 bytes.
  std::vector<unsigned char> message = {0xF0, 0x3E, 0x1A, 0x7F, 0x13, 0x01, 0x00, 0x00, 0x00};
  for (int i = 0; i < 172; ++i) message.push_back(static_cast<unsigned char>('A' + i % 26));
  message.push_back(0x55);
  message.push_back(0xF7);
  ASSERT_EQ(message.size(), 183u);

  // JACK connects ports asynchronously: give the connection a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  out.sendMessage(&message);

  std::vector<unsigned char> received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (received.empty() && std::chrono::steady_clock::now() < deadline) {
    in.getMessage(&received);
    if (received.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(received, message);
}

TEST(JackMidi, AFloodOfMessagesIsReportedOnceNotOncePerMessageDropped) {
  RtMidiOut out(RtMidi::UNIX_JACK, "zt3-test-flood");
  out.openVirtualPort("flood out");
  MidiInput in;
  int source = -1;
  for (int i = 0; i < MidiInput::getPortCount(); ++i)
    if (MidiInput::getPortName(i).find("zt3-test-flood") != std::string::npos) source = i;
  ASSERT_GE(source, 0);
  in.openPort(source);
  // Nobody reads the input: its queue of 100 fills, and the rest is dropped.
  // Messages go out until 200 have been dropped; those sent before JACK has
  // made the connection are lost on the way and count nowhere.
  testing::internal::CaptureStdout();
  std::vector<unsigned char> reply = {0xF0, 0x3E, 0x1A, 0x7F, 0x30, 0x00, 0xF7};
  while (in.droppedMessages() < 200) {
    out.sendMessage(&reply);
    std::this_thread::yield();
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  int lines = 0;
  for (std::size_t at = printed.find("dropped"); at != std::string::npos; at = printed.find("dropped", at + 1)) ++lines;
  EXPECT_EQ(lines, 1) << printed;
  EXPECT_EQ(in.waitingMessages(), 100u) << "the first hundred wait to be read";
}

}  // namespace
