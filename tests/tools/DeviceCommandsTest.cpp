// zt3-tool device ... against zt3-sim, as a user runs them.
#include <gtest/gtest.h>

#include "core/model/Wavetable.h"
#include "tests/tools/SimProcess.h"

namespace {

// Runs the tool's device commands against a simulated module in a process of its own and checks
// exit status, printed text, files and the MIDI messages that arrived. Each test writes its tables
// or firmware files into a temporary folder, waits until the simulator is ready and then runs one
// command after another. The simulator keeps its slots between commands, so later steps rely on
// what earlier ones sent. Status 1 stands for a failed operation, 2 for a wrong command line.
void writeTable(const std::string& path, const char* name, int count, int n, std::uint8_t flags = 0) {
  Wavetable t(path);
  t.setName(name);
  t.header.waveCount = static_cast<std::uint16_t>(count);
  t.header.waveLength = static_cast<std::uint16_t>(n);
  t.header.flags = flags;
  t.header.sections = 3;
  t.header.auxValue = 60;
  // reserve() and dataSize() take no arguments and go by the header, so its fields must be
  // complete before this point.
  ASSERT_EQ(t.reserve(), 0);
  t.length = static_cast<unsigned>(t.dataSize());
  if (t.isSpeech()) {
    // Speech data is plain bytes, not waves: the letters a to z over and over.
    for (unsigned i = 0; i < t.length; ++i) t.data()[i] = static_cast<std::uint8_t>('a' + i % 26);
  } else {
    // The remainder keeps the samples between 1000 and 30999, inside 16 bits: wave 1, sample 2 is
    // 977 + 262 + 1000 = 2239. Each wave starts n values into its block.
    for (int i = 0; i < count; ++i)
      // Values whose trip through the file's floats is exact.
      for (int k = 0; k < n; ++k) t.block(i)[n + k] = static_cast<std::int16_t>((i * 977 + k * 131) % 30000 + 1000);
  }
  ASSERT_EQ(t.writeWtrs(), 0);
}

// Returns the listing's line for a slot without its newline, or an empty string if there is none.
// The newline before the label ties it to the start of a line, so the very first line can never
// match; the space after it keeps U1 from matching U10.
std::string rowOf(const std::string& listing, const std::string& label) {
  const auto at = listing.find("\n" + label + " ");
  return at == std::string::npos ? std::string() : listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

TEST(ToolDevice, ScanListSendReceiveWithTheSimulator) {
  TempDir dir;
  SimProcess sim({"--state", dir.file("state"), "--firmware", "1.09"});
  ASSERT_TRUE(sim.ready());

  auto run = runTool({"device", "scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ZT3 Simulator"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Firmware version: 1.09"), std::string::npos) << run.out;

  run = runTool({"device", "list"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(rowOf(run.out, "U0"), "U0   (empty)");
  EXPECT_EQ(rowOf(run.out, "E9"), "E9   (empty)");
  // U0 was found behind a newline, so a heading line comes first; 61 lines then leave 60 for the
  // slots.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 61);

  writeTable(dir.file("pad.wtrs"), "Warm pad", 16, 256);
  run = runTool({"device", "send", dir.file("pad.wtrs"), "U3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Progress is printed to stderr, which leaves stdout to the results.
  EXPECT_NE(run.err.find("Sending wavetable data"), std::string::npos);
  EXPECT_NE(run.err.find("100%"), std::string::npos) << "a progress bar";
  writeTable(dir.file("hello.wtrs"), "Hello", 32, 256, kFlagSpeech);
  run = runTool({"device", "send", dir.file("hello.wtrs"), "D7"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = runTool({"device", "send", dir.file("hello.wtrs"), "U1"});
  EXPECT_EQ(run.status, 1) << "a speech table never goes into a user slot";

  run = runTool({"device", "list"});
  // The numbers after the name are wave count, wave length and sections, as writeTable set them.
  EXPECT_EQ(rowOf(run.out, "U3"), "U3   Warm pad            16   256        3");
  EXPECT_EQ(rowOf(run.out, "D7").substr(0, 10), "D7   Hello");

  run = runTool({"device", "receive", "U3", dir.file("back.wtrs")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Equal bytes mean that header and samples survived the way through the module unchanged. The
  // lower-case d7 below names the same slot as D7.
  EXPECT_EQ(readBytes(dir.file("back.wtrs")), readBytes(dir.file("pad.wtrs")));
  run = runTool({"device", "receive", "d7", dir.file("hello-back.wtrs")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(dir.file("hello-back.wtrs")), readBytes(dir.file("hello.wtrs")));

  run = runTool({"device", "receive", "U4", dir.file("none.wtrs")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("slot U4 is empty"), std::string::npos) << run.err;
  // An empty slot must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.wtrs")));

  // The simulator keeps its slots in its state folder between runs.
  ASSERT_EQ(sim.stop(), 0);
  SimProcess again({"--state", dir.file("state")});
  ASSERT_TRUE(again.ready());
  run = runTool({"device", "list"});
  EXPECT_EQ(rowOf(run.out, "U3"), "U3   Warm pad            16   256        3");

  // Backup of every used slot, restore into a fresh module.
  run = runTool({"device", "backup", dir.file("backup")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two are U3 and D7; the speech table refused for U1 must not have taken a slot.
  EXPECT_NE(run.out.find("2 used slots saved"), std::string::npos) << run.out;
  EXPECT_EQ(readBytes(dir.file("backup/U3.wtrs")), readBytes(dir.file("pad.wtrs")));
  again.stop();
  // Started without the state folder, so what D7 returns below can come only from the backup.
  SimProcess fresh;
  ASSERT_TRUE(fresh.ready());
  run = runTool({"device", "restore", dir.file("backup")});
  ASSERT_EQ(run.status, 0) << run.err;
  run = runTool({"device", "receive", "D7", dir.file("restored.wtrs")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(dir.file("restored.wtrs")), readBytes(dir.file("hello.wtrs")));
}

TEST(ToolDevice, OversizedTablesAreCroppedToTheSlot) {
  TempDir dir;
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  writeTable(dir.file("big.wtrs"), "Big", 300, 256);
  auto run = runTool({"device", "send", dir.file("big.wtrs"), "U0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Imported wavetable is too large and will be cropped!"), std::string::npos);
  // A full slot holds 256 waves and each wave travels in 8 messages: 256 * 8 = 2048. Sending all
  // 300 would have taken 2400. The text given is only the start of a message, as the closing F7 is
  // absent.
  EXPECT_EQ(sim.received("F0 3E 1A 7F 13 01 00"), 2048);
  run = runTool({"device", "list"});
  EXPECT_EQ(rowOf(run.out, "U0"), "U0   Big                256   256        3");
}

TEST(ToolDevice, FirmwareCalibrationAndNoModule) {
  TempDir dir;
  // This has to run before the simulator below exists, and it needs a machine with no module
  // connected.
  auto run = runTool({"device", "list"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no ZT3 module found"), std::string::npos) << run.err;

  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  // One complete SysEx message, from F0 to F7. It must reach the module once and unchanged, while
  // the three bytes of nothing.syx contain no such message.
  writeBytes(dir.file("fw.syx"), {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7});
  run = runTool({"device", "firmware", dir.file("fw.syx")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Firmware upgrade finished successfully"), std::string::npos) << run.err;
  EXPECT_EQ(sim.received("F0 3E 1A 7F 77 01 02 03 04 F7"), 1);
  writeBytes(dir.file("nothing.syx"), {1, 2, 3});
  run = runTool({"device", "firmware", dir.file("nothing.syx")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error: the file holds no firmware block"), std::string::npos) << run.err;

  run = runTool({"device", "calibrate"});
  EXPECT_EQ(run.status, 0) << run.err;
  // F6 is the one-byte MIDI Tune Request.
  EXPECT_EQ(sim.received("F6"), 1);

  // No x.wtrs is written here, so status 2 instead of 1 shows that the slot name is checked before
  // the file is opened.
  run = runTool({"device", "send", "x.wtrs", "F0"});
  EXPECT_EQ(run.status, 2);
  run = runTool({"device", "frobnicate"});
  EXPECT_EQ(run.status, 2);
}

TEST(ToolDevice, AModuleInItsBootloaderIsNamedAndAMissingFolderIsFoundFirst) {
  TempDir dir;
  SimProcess sim({"--stuck-bootloader"});
  ASSERT_TRUE(sim.ready());
  // The destination is checked before a single chunk moves.
  auto run = runTool({"device", "receive", "U0", dir.file("missing/u0.wtrs")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no folder"), std::string::npos) << run.err;
  // Not one request of this kind reached the module, so the missing folder was noticed first.
  EXPECT_EQ(sim.received("F0 3E 1A 7F 10"), 0);

  // A module left in its bootloader says so, rather than "(no answer)" for
  // every slot or a firmware version it does not run.
  writeBytes(dir.file("fw.syx"), {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7});
  run = runTool({"device", "firmware", dir.file("fw.syx")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error: firmware was not written correctly"), std::string::npos) << run.err;
  run = runTool({"device", "list"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the module runs its bootloader"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("(no answer)"), std::string::npos) << run.out;
  // The module is already in its bootloader when this run starts, as the list above reported, so
  // there is no installed version to show.
  run = runTool({"device", "firmware", dir.file("fw.syx")});
  EXPECT_NE(run.out.find("Installed firmware version: n/a"), std::string::npos) << run.out;
}

}  // namespace
