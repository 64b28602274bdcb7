#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "core/document/EditRecord.h"

// The records of the changes the user can undo and redo, oldest first, and
// which states of the wavetable and of the sample are saved. It holds the
// records and the bookkeeping; the document puts them into effect.
//
// Every state of a subject (wavetable, sample) has a number; a record knows
// the numbers before and after its change, and saving marks the current
// number clean, so that undoing back to a saved state clears the modified
// state again. GUI thread only.
class EditHistory {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::size_t kDefaultMemoryLimit = std::size_t{256} << 20;
  // Field changes closer together than this make one record.
  static constexpr std::chrono::milliseconds kRunWindow{1000};

  EditHistory();

  // The most memory the records hold; the oldest go first when they need more.
  void setMemoryLimit(std::size_t bytes);
  std::size_t memoryLimit() const { return memoryLimit_; }
  std::size_t memoryUsed() const { return memoryUsed_; }
  void setClock(Clock clock) { clock_ = std::move(clock); }

  bool canUndo() const { return position_ > 0; }
  bool canRedo() const { return position_ < records_.size(); }
  // The label of what Undo and Redo would do; empty when nothing.
  std::string undoLabel() const;
  std::string redoLabel() const;
  std::size_t size() const { return records_.size(); }

  // A change that was made: the records that could be redone go, and a
  // field change that continues a quick run of the same field joins the
  // record of the run.
  void push(EditRecord record);
  // The record Undo or Redo would exchange (null: none); once it is put into
  // effect, stepBack or stepForward moves the history over it.
  EditRecord* undoRecord();
  EditRecord* redoRecord();
  void stepBack();
  void stepForward();

  // No records; the states the subjects are in now are new ones, not clean.
  void clear();

  // The current state of a subject is saved (or sent): it alone is clean.
  void markClean(EditSubject subject);
  // The current state is clean too (a table built anew, with nothing in it
  // to lose), besides the ones already clean.
  void addClean(EditSubject subject);
  void markDirty(EditSubject subject);
  bool isClean(EditSubject subject) const;

 private:
  unsigned& state(EditSubject subject) { return state_[static_cast<int>(subject)]; }
  unsigned state(EditSubject subject) const { return state_[static_cast<int>(subject)]; }
  std::set<unsigned>& clean(EditSubject subject) { return clean_[static_cast<int>(subject)]; }
  bool joinsRun(const EditRecord& record, std::chrono::steady_clock::time_point now) const;
  void dropRedoRecords();
  void recount(EditRecord& record);
  void keepWithinLimit();

  std::deque<EditRecord> records_;
  std::size_t position_ = 0;  // records done; the rest can be redone
  std::size_t memoryLimit_ = kDefaultMemoryLimit;
  std::size_t memoryUsed_ = 0;
  Clock clock_;
  unsigned state_[2] = {};
  std::set<unsigned> clean_[2];
  unsigned lastState_ = 0;
};
