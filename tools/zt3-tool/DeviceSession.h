#pragma once
#include <string>
#include <vector>

#include "core/device/DeviceLink.h"
#include "core/device/WavetableTransfer.h"
#include "ports/midi/RtMidiTransport.h"
#include "tools/zt3-tool/ProgressBar.h"

// What every `zt3-tool device` subcommand works with: the link to the
// module, found by a search of all MIDI ports, and the transfers over it.
struct DeviceSession {
  ProgressBar progress;
  RtMidiTransport transport;
  DeviceLink link{transport};
  WavetableTransfer transfer{link};

  DeviceSession() { link.setSink(&progress); }
  // Searches the ports; false (with a message on stderr) when no module answered.
  bool connect();
  // The same, and false (with a message) while the module runs its
  // bootloader, where it keeps no slots.
  bool connectToFirmware();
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
