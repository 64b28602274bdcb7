// zt3-tool device firmware FILE.syx: the firmware upgrade.
#include <cstdio>

#include "core/device/DeviceReplies.h"
#include "core/device/FirmwareUpgrade.h"
#include "tools/zt3-tool/DeviceSession.h"
#include "tools/zt3-tool/ToolCommand.h"

int deviceFirmware(const std::vector<std::string>& args) {
  DeviceSession session;
  if (!session.connect()) return kExitFailure;
  // In its bootloader the module runs no firmware to name.
  std::printf("Installed firmware version: %s\n",
              session.link.isBootloaderActive() ? "n/a" : firmwareVersionText(session.link.firmwareVersion()).c_str());
  FirmwareUpgrade upgrade(session.link);
  // The verdict is the last status text, already on stderr.
  return upgrade.run(args[0]) == FirmwareUpgrade::Result::Finished ? kExitOk : kExitFailure;
}
