// zt3-tool device ...: the module on the MIDI ports, its slots and firmware.
#include <cstdio>
#include <cstring>

#include "core/device/DeviceReplies.h"
#include "core/device/SlotLabel.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/DeviceSession.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

// Declared ahead of its body because the two refer to each other: kDevice stores a pointer to run,
// and run hands kDevice to usageError.
int run(const std::vector<std::string>& args);

const ToolCommand kDevice{
    "device", "talk to a ZT3 module (or zt3-sim) over MIDI: scan, list, send, receive, ...",
    "Usage: zt3-tool device scan                   MIDI ports, the module found, its firmware\n"
    "       zt3-tool device list                   the 60 slots: name or (empty), No, Len, Sections\n"
    "       zt3-tool device receive SLOT OUT.wtrs  a slot into a .wtrs file\n"
    "       zt3-tool device send IN.wtrs SLOT      a .wtrs file into a slot\n"
    "       zt3-tool device backup DIR             every used slot into DIR/SLOT.slot (exact) and SLOT.wtrs\n"
    "       zt3-tool device restore DIR            every DIR/SLOT.slot (else SLOT.wtrs) into its slot\n"
    "       zt3-tool device firmware FILE.syx      upgrade the module's firmware\n"
    "       zt3-tool device calibrate              start the CV offset calibration\n\n"
    "SLOT is a user slot U0..U9 or a text-to-speech slot A0..E9. The module is\n"
    "found by sending the MIDI identity request on every output port.\n",
    run};
// Constructed before main starts, as a namespace-scope object. It must stay below kDevice: objects
// of one source file are initialised in the order of their definitions.
const CommandRegistration kRegistration(kDevice);

struct Subcommand {
  const char* name;
  // Exact number of arguments after the subcommand's name. The handlers index args without
  // checking its size, so this must cover the highest index they read: deviceReceive uses args[0]
  // and args[1], hence 2.
  std::size_t argumentCount;
  int (*run)(const std::vector<std::string>& args);
};

// A new subcommand needs its entry here and its own line in the usage text above; nothing ties the
// two together.
constexpr Subcommand kSubcommands[] = {
    {"scan", 0, deviceScan},         {"list", 0, deviceList},           {"receive", 2, deviceReceive},
    {"send", 2, deviceSend},         {"backup", 1, deviceBackup},       {"restore", 1, deviceRestore},
    {"firmware", 1, deviceFirmware}, {"calibrate", 0, deviceCalibrate},
};

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usageError(kDevice, "expected a subcommand");
  for (const auto& sub : kSubcommands) {
    if (args[0] != sub.name) continue;
    // The handlers don't see their own name: "send a.wtrs U3" arrives as args of three, and rest
    // holds a.wtrs at 0 and U3 at 1.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (rest.size() != sub.argumentCount) return usageError(kDevice, std::string("wrong arguments for ") + sub.name);
    return sub.run(rest);
  }
  return usageError(kDevice, "unknown subcommand '" + args[0] + "'");
}

}  // namespace

// The search leaves its result in link, which is then asked for it. There is one search and no
// retry, so a module plugged in later needs a new run of the tool.
bool DeviceSession::connect() {
  link.poll(true);
  if (link.isConnected()) return true;
  std::fprintf(stderr, "zt3-tool device: no ZT3 module found on the MIDI ports\n");
  return false;
}

// For work that needs the slots or the running firmware. deviceFirmware calls connect() instead,
// since an upgrade must also be possible from the bootloader. connect() has already printed its
// own message when it fails, so none is added here.
bool DeviceSession::connectToFirmware() {
  if (!connect()) return false;
  if (!link.isBootloaderActive()) return true;
  std::fprintf(stderr,
               "zt3-tool device: the module runs its bootloader and keeps no slots there; "
               "only 'device firmware' works until it leaves it\n");
  return false;
}

int deviceScan(const std::vector<std::string>&) {
  DeviceSession session;
  MidiTransport& midi = session.transport;
  std::printf("MIDI inputs:\n");
  for (int i = 0; i < midi.inputPortCount(); ++i) std::printf("  %d: %s\n", i, midi.inputPortName(i).c_str());
  std::printf("MIDI outputs:\n");
  for (int i = 0; i < midi.outputPortCount(); ++i) std::printf("  %d: %s\n", i, midi.outputPortName(i).c_str());
  // The port lists are printed before the search, so they still appear when no module is found;
  // the exit status then reports the failure.
  if (!session.connect()) return kExitFailure;
  const auto [inputName, outputName] = session.link.portNames();
  std::printf("ZT3 module: input %d \"%s\", output %d \"%s\"\nFirmware version: %s\n", session.link.inputPort(),
              inputName.c_str(), session.link.outputPort(), outputName.c_str(),
              firmwareVersionText(session.link.firmwareVersion()).c_str());
  if (session.link.isBootloaderActive()) std::printf("The module runs its bootloader.\n");
  return kExitOk;
}

int deviceList(const std::vector<std::string>&) {
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  std::printf("%-4s %-16s %5s %5s %8s\n", "#", "Name", "No", "Len", "Sections");
  // One slot without an answer doesn't end the listing. It gets its own line, the loop goes on,
  // and the exit status turns to failure at the end.
  bool ok = true;
  // Slot numbers start again at 0 for the speech slots, so a slot is identified by kind and number
  // together.
  for (int kind : {kSlotKindUser, kSlotKindSpeech}) {
    const int slots = kind == kSlotKindUser ? kUserSlotCount : kSpeechSlotCount;
    for (int slot = 0; slot < slots; ++slot) {
      // A new table for each slot, so that no header from the slot before can show up in this
      // one's line.
      Wavetable t;
      // A failed read is kept apart from an answer whose header is not valid: the first counts as
      // an error, the second is an ordinary empty slot.
      if (!session.transfer.readWavetableMetadata(kind, slot, t.header)) {
        ok = false;
        std::printf("%-4s %s\n", slotLabel(kind, slot).c_str(), "(no answer)");
      } else if (t.isValid()) {
        std::printf("%-4s %-16s %5u %5u %8u\n", slotLabel(kind, slot).c_str(), t.nameString(), t.header.waveCount,
                    t.header.waveLength, t.header.sections);
      } else {
        std::printf("%-4s %s\n", slotLabel(kind, slot).c_str(), "(empty)");
      }
    }
  }
  return ok ? kExitOk : kExitFailure;
}

int deviceCalibrate(const std::vector<std::string>&) {
  DeviceSession session;
  if (!session.connectToFirmware()) return kExitFailure;
  session.link.calibrate();
  // Nothing answers the calibration command; a status round trip after it
  // makes sure it has left before the tool closes its port.
  if (session.link.requestStatus() < 0)
    return fail("device", "the module did not answer after the calibration command");
  std::printf("Calibration started: the module measures its CV inputs, which must have nothing connected.\n");
  return kExitOk;
}
