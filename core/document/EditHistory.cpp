/*
 * Keeps the undo records in a deque, where position_ parts the changes that are done from those
 * that can be redone, and tells saved states by their numbers. A caller takes undoRecord or
 * redoRecord, exchanges its content with the object and then calls stepBack or stepForward, which
 * move position_, bring back the state number and count the record's size anew. Records are
 * dropped when their total size passes the limit.
 */
#include "core/document/EditHistory.h"

#include <utility>

EditHistory::EditHistory() : clock_([] { return std::chrono::steady_clock::now(); }) { clear(); }

void EditHistory::setMemoryLimit(std::size_t bytes) {
  memoryLimit_ = bytes;
  keepWithinLimit();
}

std::string EditHistory::undoLabel() const { return canUndo() ? records_[position_ - 1].label : std::string(); }

std::string EditHistory::redoLabel() const { return canRedo() ? records_[position_].label : std::string(); }

// The window is measured from the run's last change, not its first: changes at 0, 800 and 1600 ms
// make one record, and one at 2700 ms starts another.
bool EditHistory::joinsRun(const EditRecord& record, std::chrono::steady_clock::time_point now) const {
  if (!record.fieldRun || position_ == 0 || canRedo()) return false;
  const EditRecord& last = records_.back();
  // A run saved in its middle is two records, so that undo can reach the saved state.
  return last.fieldRun && last.subject == record.subject && last.label == record.label &&
         last.stateAfter == state(record.subject) && !isClean(record.subject) && now - last.lastChange <= kRunWindow;
}

void EditHistory::push(EditRecord record) {
  const auto now = clock_();
  const EditSubject subject = record.subject;
  if (joinsRun(record, now)) {
    // The run's record keeps the state from before the run began.
    EditRecord& last = records_.back();
    last.lastChange = now;
    last.stateAfter = state(subject) = ++lastState_;
    return;
  }
  dropRedoRecords();
  record.lastChange = now;
  record.stateBefore = state(subject);
  // The counter only rises, so a new state cannot match a clean number left behind by dropped redo
  // records.
  record.stateAfter = state(subject) = ++lastState_;
  record.lastBytes = record.bytes();
  memoryUsed_ += record.lastBytes;
  records_.push_back(std::move(record));
  ++position_;
  keepWithinLimit();
}

EditRecord* EditHistory::undoRecord() { return canUndo() ? &records_[position_ - 1] : nullptr; }

EditRecord* EditHistory::redoRecord() { return canRedo() ? &records_[position_] : nullptr; }

void EditHistory::stepBack() {
  EditRecord& record = records_[--position_];
  recount(record);
  state(record.subject) = record.stateBefore;
  keepWithinLimit();
}

void EditHistory::stepForward() {
  EditRecord& record = records_[position_++];
  recount(record);
  state(record.subject) = record.stateAfter;
  keepWithinLimit();
}

void EditHistory::recount(EditRecord& record) {
  // The record holds the other side of its change now, which may be larger.
  const std::size_t bytes = record.bytes();
  // Undoing a plain insertion of 1000 samples moves them into the record, which grows by at least
  // 2000 bytes.
  memoryUsed_ = memoryUsed_ - record.lastBytes + bytes;
  record.lastBytes = bytes;
}

void EditHistory::clear() {
  records_.clear();
  position_ = 0;
  memoryUsed_ = 0;
  for (int s = 0; s < 2; ++s) {
    state_[s] = ++lastState_;
    clean_[s].clear();
  }
}

void EditHistory::dropRedoRecords() {
  while (canRedo()) {
    memoryUsed_ -= records_.back().lastBytes;
    records_.pop_back();
  }
}

void EditHistory::keepWithinLimit() {
  while (memoryUsed_ > memoryLimit_ && !records_.empty()) {
    if (position_ == 0) {
      // Later records redo from the state the first one leads to: none of
      // them can be kept without it.
      records_.clear();
      memoryUsed_ = 0;
      return;
    }
    // With a limit of 100 bytes and two done records of 60 and 50, the first goes, 50 bytes remain
    // and position_ falls from 2 to 1. A record larger than the limit by itself goes too.
    memoryUsed_ -= records_.front().lastBytes;
    records_.pop_front();
    --position_;
  }
}

void EditHistory::markClean(EditSubject subject) {
  clean(subject).clear();
  clean(subject).insert(state(subject));
}

void EditHistory::addClean(EditSubject subject) { clean(subject).insert(state(subject)); }

void EditHistory::markDirty(EditSubject subject) { clean(subject).erase(state(subject)); }

bool EditHistory::isClean(EditSubject subject) const {
  return clean_[static_cast<int>(subject)].contains(state(subject));
}
