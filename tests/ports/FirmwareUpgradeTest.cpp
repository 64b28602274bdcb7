// The firmware upgrade against zt3-sim: the sequence, its texts and verdicts.
#include <gtest/gtest.h>

#include "core/device/DeviceLink.h"
#include "core/device/FirmwareUpgrade.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/core/RecordingSink.h"
#include "tests/tools/SimProcess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

const Bytes kBlock1 = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 0x01, 0x02, 0x03, 0x04, 0xF7};
const Bytes kBlock2 = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 0x05, 0x06, 0x07, 0x08, 0x09, 0xF7};

// Two blocks with text and a message that is no block around them.
std::string firmwareFile(const TempDir& dir) {
  // Offsets in the result: 4 bytes of text, a 10-byte message with another command, the first
  // block from 14 to 23, the second from 24 to 34, and 3 bytes of text, 38 in total. The gauge
  // values expected below depend on this layout.
  Bytes file = {'Z', 'T', '3', '\n', 0xF0, 0x3E, 0x1A, 0x7F, 0x10, 1, 2, 3, 4, 0xF7};
  file.insert(file.end(), kBlock1.begin(), kBlock1.end());
  file.insert(file.end(), kBlock2.begin(), kBlock2.end());
  file.insert(file.end(), {'e', 'n', 'd'});
  writeBytes(dir.file("update.syx"), file);
  return dir.file("update.syx");
}

struct Upgrade {
  explicit Upgrade(std::vector<std::string> faults = {}) : sim(std::move(faults)) {
    link.setSink(&sink);
    if (sim.ready()) link.poll(true);
  }
  // Declared first so that the simulator runs before the transport and link are built, and ends
  // after they are gone.
  SimProcess sim;
  RecordingSink sink;
  RtMidiTransport midi;
  DeviceLink link{midi};
  FirmwareUpgrade upgrade{link};
  TempDir dir;
};

TEST(FirmwareUpgrade, SendsTheBlocksAndLeavesTheBootloader) {
  Upgrade u;
  ASSERT_TRUE(u.link.isConnected());
  EXPECT_EQ(u.upgrade.run(firmwareFile(u.dir)), FirmwareUpgrade::Result::Finished);
  EXPECT_EQ(u.sink.statuses,
            (Texts{"Activating bootloader", "Transferring file", "Firmware upgrade finished successfully"}));
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 77 01 02 03 04 F7"), 1);
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 77 05 06 07 08 09 F7"), 1);
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 10"), 0) << "only firmware blocks are sent";
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 78 F7"), 1);
  // Gauge: the end of each block within the 38-byte file.
  EXPECT_EQ(u.sink.progress, (std::vector<int>{0, 60, 89}));
  EXPECT_TRUE(u.link.isConnected());
}

TEST(FirmwareUpgrade, VerdictsWhenTheBootloaderMisbehaves) {
  {
    Upgrade u({"--stuck-bootloader"});
    ASSERT_TRUE(u.link.isConnected());
    EXPECT_EQ(u.upgrade.run(firmwareFile(u.dir)), FirmwareUpgrade::Result::NotWritten);
    EXPECT_EQ(u.sink.statuses.back(), "Error: firmware was not written correctly");
    // Both blocks went out, so the verdict comes from how the module behaves afterwards. This
    // count has to be taken before the second run, which sends the blocks again.
    EXPECT_EQ(u.sim.received("F0 3E 1A 7F 77"), 2);

    // Already in the bootloader: straight to the transfer.
    u.sink.statuses.clear();
    EXPECT_EQ(u.upgrade.run(firmwareFile(u.dir)), FirmwareUpgrade::Result::NotWritten);
    EXPECT_EQ(u.sink.statuses, (Texts{"Transferring file", "Error: firmware was not written correctly"}));
  }
  {
    Upgrade u({"--no-bootloader"});
    ASSERT_TRUE(u.link.isConnected());
    EXPECT_EQ(u.upgrade.run(firmwareFile(u.dir)), FirmwareUpgrade::Result::NoBootloader);
    EXPECT_EQ(u.sink.statuses, (Texts{"Activating bootloader", "Error: could not enter bootloader"}));
    // Without a bootloader to receive them, no block may leave the editor.
    EXPECT_EQ(u.sim.received("F0 3E 1A 7F 77"), 0);
  }
}

TEST(FirmwareUpgrade, UnusableFilesAreRefusedBeforeTheModuleIsTouched) {
  Upgrade u;
  ASSERT_TRUE(u.link.isConnected());
  // Despite its name the file has the start and end of a block, but with three data bytes it is
  // one byte shorter than kBlock1, which is accepted.
  writeBytes(u.dir.file("empty.syx"), {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 0xF7});
  EXPECT_EQ(u.upgrade.run(u.dir.file("empty.syx")), FirmwareUpgrade::Result::BadFile);
  EXPECT_EQ(u.upgrade.run(u.dir.file("missing.syx")), FirmwareUpgrade::Result::BadFile);
  EXPECT_EQ(u.sink.statuses,
            (Texts{"Error: the file holds no firmware block", "Error: cannot read the firmware file"}));
  // The pattern stops in the middle of a byte, so it covers every command from 70 to 7F at once.
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 7"), 0) << "neither status, bootloader nor block requests";
  EXPECT_EQ(u.sim.received("F0 3E 1A 7F 70"), 0);
}

}  // namespace
