// The MIDI and audio objects when the JACK server misbehaves: when libjack
// discards the clients of the process (after its server went away, the next
// client opened closes and deletes every client the process still has, with
// the audio library's object about), and when the server stops running its
// clients in the middle of a send.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ports/audio/AudioOutput.h"
#include "ports/jack/JackClients.h"
#include "ports/midi/MidiInput.h"
#include "ports/midi/MidiOutput.h"

extern char** environ;

namespace {

constexpr const char* kServerName = "zt3test-discard";

pid_t spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Not the death test's pipe: its parent waits for that to close.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int raw = 0;
  if (pid <= 0 || waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A JACK server of this test's own (dummy driver), stopped by its PID.
pid_t startServer() {
  const pid_t pid = spawn({"jackd", "--no-realtime", "-n", kServerName, "-d", "dummy", "-r", "44100", "-p", "256"});
  if (waitFor(spawn({"jack_wait", "-s", kServerName, "-w", "-t", "10"})) != 0) {
    if (pid > 0) kill(pid, SIGKILL), waitFor(pid);
    return -1;
  }
  return pid;
}

void stopServer(pid_t pid) {
  kill(pid, SIGTERM);
  waitFor(pid);
}

// The server every client of this process opens on; exits when none starts.
pid_t startServerForThisProcess() {
  setenv("JACK_DEFAULT_SERVER", kServerName, 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  const pid_t server = startServer();
  if (server <= 0) std::exit(2);
  return server;
}

// Runs in a process of its own (the death test re-runs the binary), so that
// no client of the other tests is discarded with these.
[[noreturn]] void useOutputsAcrossADiscard() {
  pid_t server = startServerForThisProcess();
  auto first = std::make_unique<MidiOutput>();
  MidiInput::getPortCount();
  MidiOutput::getPortCount();
  stopServer(server);
  server = startServer();
  if (server <= 0) std::exit(3);
  // This open discards the clients of the objects made above.
  MidiOutput second;
  if (jackclients::discards() != 1) std::exit(4);  // libjack behaved otherwise: nothing shown
  first.reset();
  // The listers are made anew and list the new server's ports (none).
  const bool listed = MidiInput::getPortCount() == 0 && MidiOutput::getPortCount() == 0;
  stopServer(server);
  std::exit(listed ? 0 : 5);
}

// The audio library silences libjack's messages whenever one of its objects
// is made, and its object's first open may be the one that discards.
[[noreturn]] void makeTheAudioObjectAroundADiscard(bool discardWhileMade) {
  pid_t server = startServerForThisProcess();
  auto first = std::make_unique<MidiOutput>();
  MidiOutput::getPortCount();
  if (!discardWhileMade) AudioOutput::scanDevices();
  stopServer(server);
  server = startServer();
  if (server <= 0) std::exit(3);
  if (discardWhileMade) {
    AudioOutput::scanDevices();
  } else {
    MidiOutput second;
  }
  if (jackclients::discards() != 1) std::exit(4);
  first.reset();
  // MIDI and audio both list the new server's ports.
  AudioOutput::scanDevices();
  const bool listed = MidiOutput::getPortCount() == 0 && AudioOutput::deviceCount() >= 1;
  stopServer(server);
  std::exit(listed ? 0 : 5);
}

// A server that stops running its clients (stopped by a signal here, as a
// stalled one is) never empties the output's queue, and the library's send
// then waits for room for ever. The send gives up within its bound and
// closes the port; once the server runs again, the port opens afresh.
[[noreturn]] void sendThroughAStalledServerThenOpenAgain() {
  const pid_t server = startServerForThisProcess();
  // A program that takes MIDI, for the output to be connected to.
  jack_client_t* sink = jack_client_open("zt3test-sink", JackNoStartServer, nullptr);
  if (!sink || !jack_port_register(sink, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) || jack_activate(sink) != 0)
    std::_Exit(3);
  MidiOutput output;
  output.openPort(0);
  if (!output.isOpen()) std::_Exit(4);
  kill(server, SIGSTOP);
  std::vector<std::uint8_t> sysex(1000, 0x01);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  // Far more than the library's queue holds.
  for (int i = 0; i < 64 && output.isOpen(); ++i) output.sendMessage(sysex);
  const bool gaveUp = !output.isOpen();
  kill(server, SIGCONT);
  output.openPort(0);
  const bool openedAgain = output.isOpen();
  stopServer(server);
  // Without exit handlers: the given-up send may still be ending on its thread.
  std::_Exit(!gaveUp ? 5 : openedAgain ? 0 : 6);
}

TEST(JackClients, ASendTheServerNeverTakesClosesThePortWhichThenOpensAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sendThroughAStalledServerThenOpenAgain(), testing::ExitedWithCode(0), "");
}

TEST(JackClients, ObjectsWhoseClientsLibjackDiscardedAreLetGoAndTheListersMadeAnew) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(useOutputsAcrossADiscard(), testing::ExitedWithCode(0), "");
}

TEST(JackClients, DiscardsAreNoticedAfterTheAudioObjectIsMadeAndWhileItIsMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(makeTheAudioObjectAroundADiscard(false), testing::ExitedWithCode(0), "") << "after";
  EXPECT_EXIT(makeTheAudioObjectAroundADiscard(true), testing::ExitedWithCode(0), "") << "while made";
}

}  // namespace
