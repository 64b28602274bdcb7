#pragma once
#include <string>
#include <vector>

#include "src/ZT3/DeviceLink.h"
#include "src/ZT3/WavetableTransfer.h"
#include "tools/zt3-tool/ProgressBar.h"

// What every `zt3-tool device` subcommand works with: the link to the
// module, found by a search of all MIDI ports, and the transfers over it.
struct DeviceSession {
  ProgressBar progress;
  DeviceLink link;
  WavetableTransfer transfer{link};

  DeviceSession() { link.setSink(&progress); }
  // Searches the ports; false (with a message on stderr) when no module answered.
  bool connect();
};

// The subcommands after `device`, each with its arguments.
int deviceScan(const std::vector<std::string>& args);
int deviceList(const std::vector<std::string>& args);
int deviceReceive(const std::vector<std::string>& args);
int deviceSend(const std::vector<std::string>& args);
int deviceBackup(const std::vector<std::string>& args);
int deviceRestore(const std::vector<std::string>& args);
int deviceFirmware(const std::vector<std::string>& args);
int deviceCalibrate(const std::vector<std::string>& args);
