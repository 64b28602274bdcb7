#pragma once
#include <functional>
#include <string>
#include <vector>

class WavetableTransfer;

// Backup and restore of every slot of the module (U0..U9, then A0..E9),
// for the editor's window and the command-line tool alike.
//
// A backup folder holds, per used slot, "U3.slot" (the slot byte for byte,
// what a restore sends back) and "U3.wtrs" (a copy to open and edit). A
// restore sends each slot's .slot file when there is one, else its .wtrs
// file as the editor sends a table, and reads the header back to check it.
//
// Both run on the thread that owns the link and report through the link's
// sink for the whole job: one gauge over all slots, the slot in hand on the
// status line, and a cancel request honoured between slots and between
// chunks. A cancelled slot leaves no file; files already written stay.

// What became of one slot.
enum class SlotOutcome {
  Saved,     // backup: its .slot and .wtrs files are written
  Restored,  // restore: the slot holds the file's table, its header checked
  Skipped,   // nothing to do: the slot is empty, or the folder has no file for it
  Cleared,   // backup: the slot is empty now, and its files of an older backup were removed
  // The text says what went wrong and what is left. A restore cancelled in
  // the middle of a slot fails that slot: the module holds part of it.
  Failed,
  // The job was cancelled before this slot, or (backup) while it was
  // received, which leaves no file for it.
  NotDone,
};

struct SlotReport {
  int kind = 0;
  int slot = 0;
  std::string label;  // "U3"
  SlotOutcome outcome = SlotOutcome::NotDone;
  // One line for the user: "U3 -> /x/U3.slot (Pad, 65536 bytes)", "slot U4
  // was not received completely; nothing written for it", ...
  std::string text;
};

struct ModuleJobReport {
  // Every slot in order, once the job has started.
  std::vector<SlotReport> slots;
  // Why the job did not start (no folder); no slot was touched then.
  std::string error;
  bool cancelled = false;

  int count(SlotOutcome outcome) const;
  // No slot failed or was left undone, and the job started.
  bool succeeded() const;
};

// Called on the job's thread as each slot is finished, in slot order.
using SlotReportHandler = std::function<void(const SlotReport&)>;

// The files of `folder` that a backup into it would replace or remove: the
// .slot and .wtrs files of every slot that are there now, as full paths.
std::vector<std::string> backupFilesIn(const std::string& folder);

// Every used slot into `folder` (created when missing). Without `overwrite`
// no file in the folder is replaced: a used slot whose files are there
// already fails and keeps them. With it, the files of a slot are replaced,
// and those of a slot now empty are removed, so that a restore from the
// folder brings back the module as it is now, not older slots.
ModuleJobReport backupModule(WavetableTransfer& transfer, const std::string& folder, bool overwrite,
                             const SlotReportHandler& onSlot = {});

// Every slot that `folder` has a file for back into the module.
ModuleJobReport restoreModule(WavetableTransfer& transfer, const std::string& folder,
                              const SlotReportHandler& onSlot = {});
