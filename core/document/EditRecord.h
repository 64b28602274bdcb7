#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/EditChange.h"
#include "core/model/Wavetable.h"

class Sample;

enum class EditSubject { WAVETABLE, SAMPLE };

// A stretch of 16-bit samples that a record holds instead of what the
// object holds there now. Positions count samples of the object's storage.
struct StoredStretch {
  std::size_t at = 0;
  std::size_t present = 0;  // samples the object holds there now
  std::vector<std::int16_t> other;
};

// One change the user can undo. Undo and redo are the same exchange: the
// record holds the other side of the change (before it while it is done,
// after it while it is undone), so that neither direction needs a copy of
// more than the change touched.
struct EditRecord {
  std::string label;
  EditSubject subject = EditSubject::WAVETABLE;
  bool fieldRun = false;

  // A change in place: the other header (of a table) and stretches, in the
  // order the change made them.
  WavetableHeader header{};
  std::vector<StoredStretch> stretches;
  // Samples the object holds once the change is made.
  std::size_t lengthAfter = 0;

  // A table replaced: the other table, and the other speech table when the
  // speech table was replaced with it.
  bool replacement = false;
  std::unique_ptr<Wavetable> table;
  bool withSpeech = false;
  std::unique_ptr<Wavetable> speech;

  // Kept by the history.
  std::chrono::steady_clock::time_point lastChange{};
  unsigned stateBefore = 0;
  unsigned stateAfter = 0;
  std::size_t lastBytes = 0;

  // The memory the record holds.
  std::size_t bytes() const;
};

// The record of an edit about to be made: what its splices will remove and
// the header as it is. Throws std::bad_alloc when there is no room for it.
EditRecord recordTableEdit(const Wavetable& table, const TableEdit& edit);
EditRecord recordSampleEdit(const Sample& sample, const SampleEdit& edit);

// Samples of storage the object holds (a table's valid data, a sample's frames).
std::size_t storedLength(const Wavetable& table);
std::size_t storedLength(const Sample& sample);

// Puts the record's side of an in-place change into the object and keeps
// the object's side in the record: undo runs the stretches backwards, redo
// forwards. False when there was no memory: a sample is then unchanged, a
// table that could not grow has lost its data (as after a failed paste).
bool exchange(EditRecord& record, Wavetable& table, bool undo);
bool exchange(EditRecord& record, Sample& sample, bool undo);
