/*
 * Owns the current table, sample and speech table, and takes a change of the table or the sample
 * through the same steps: the voice gets a fresh copy, the unsaved flags and the undo history are
 * brought up to date, and the observers hear of the change last. An edit in place takes two calls,
 * recordWavetable or recordSample before it and wavetableEdited or sampleEdited after it; in
 * between, the record waits in pending_. Undo and redo meet in step(), which exchanges a record's
 * content with the live object.
 */
#include "core/document/Document.h"

#include <new>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewEngine.h"

Document::Document() = default;

Document::~Document() {
  // The voice may outlive the document: it must not play what is freed here.
  if (voice_) {
    voice_->setWavetable(nullptr);
    voice_->setSample(nullptr);
  }
}

int Document::addObserver(Observer observer) {
  observers_.emplace_back(nextObserverId_, std::move(observer));
  // Ids start at 1 and only rise, so the id of a removed observer is not handed out again.
  return nextObserverId_++;
}

void Document::removeObserver(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Document::notify(DocumentChange change) {
  // An observer may add or remove observers; the ones present now are told.
  const auto observers = observers_;
  // An observer removed during this round is still called in it; one added during it waits for the
  // next change.
  for (const auto& [id, observer] : observers) observer(change);
}

void Document::attachVoice(PreviewEngine* engine) {
  voice_ = engine;
  publishWavetable();
  publishSample();
}

void Document::publishWavetable() {
  if (!voice_) return;
  std::shared_ptr<const Wavetable> snapshot;
  if (wavetable_) snapshot = wavetable_->clone();
  // A table without its data (lost to a failed allocation, here or in an
  // edit) has nothing to play; speech tables are rendered, not read.
  if (snapshot && !snapshot->data() && !snapshot->isSpeech()) snapshot.reset();
  voice_->setWavetable(std::move(snapshot));
}

void Document::publishSample() {
  if (!voice_) return;
  voice_->setSample(sample_ ? std::shared_ptr<const Sample>(sample_->clone()) : nullptr);
}

void Document::setWavetable(std::unique_ptr<Wavetable> table) {
  wavetable_ = std::move(table);
  ++wavetableChanges_;
  publishWavetable();
  setModified(false);
  // The flags have to be settled before this call: restartHistory reads them to decide which of
  // the new states count as clean.
  restartHistory();
  notify(DocumentChange::WAVETABLE);
}

void Document::wavetableEdited(bool voiceHears) {
  if (voiceHears) publishWavetable();
  ++wavetableChanges_;
  // Set before keepRecord, which may restart the history and would mark the edited table clean if
  // modified_ were still false.
  setUnsaved(true, sampleModified_);
  keepRecord(EditSubject::WAVETABLE, wavetable_ ? storedLength(*wavetable_) : 0);
  notify(DocumentChange::WAVETABLE_EDITED);
}

void Document::setSample(std::unique_ptr<Sample> sample) {
  sample_ = std::move(sample);
  publishSample();
  setUnsaved(modified_, false);
  restartHistory();
  notify(DocumentChange::SAMPLE);
}

void Document::sampleEdited() {
  publishSample();
  setUnsaved(modified_, true);
  keepRecord(EditSubject::SAMPLE, sample_ ? storedLength(*sample_) : 0);
  notify(DocumentChange::SAMPLE_EDITED);
}

void Document::sampleSaved() {
  history_.markClean(EditSubject::SAMPLE);
  setUnsaved(modified_, false);
}

void Document::setSpeechTable(std::unique_ptr<Wavetable> table) {
  speechTable_ = std::move(table);
  restartHistory();
  notify(DocumentChange::SPEECH);
}

void Document::setMode(int mode) {
  // A request for kNoMode is refused here; only clear() goes back to it.
  if (mode == mode_ || (mode != kSampleMode && mode != kTextMode)) return;
  if (mode == kTextMode) {
    // setSample restarts the whole history, so letting go of a sample also drops the undo records
    // of the wavetable. Without a sample they stay.
    if (sample_) setSample(nullptr);
  } else if (speechTable_) {
    setSpeechTable(nullptr);
  }
  mode_ = mode;
  notify(DocumentChange::MODE);
}

void Document::setModified(bool modified) {
  if (modified) {
    history_.markDirty(EditSubject::WAVETABLE);
  } else {
    history_.markClean(EditSubject::WAVETABLE);
  }
  setUnsaved(modified, sampleModified_);
}

void Document::setUnsaved(bool wavetable, bool sample) {
  const bool before = this->modified();
  modified_ = wavetable;
  sampleModified_ = sample;
  // The observers hear only when the two flags taken together flip: with the table already
  // unsaved, a first edit of the sample sends no MODIFIED.
  if (this->modified() != before) notify(DocumentChange::MODIFIED);
}

void Document::clear() {
  if (wavetable_) setWavetable(nullptr);
  if (sample_) setSample(nullptr);
  if (speechTable_) setSpeechTable(nullptr);
  // setModified works without a table, so the flags are reset here even when none of the calls
  // above ran.
  setUnsaved(false, false);
  restartHistory();
  if (mode_ != kNoMode) {
    mode_ = kNoMode;
    notify(DocumentChange::MODE);
  }
}

// --- Undo and redo -------------------------------------------------------------

void Document::restartHistory() {
  pending_.reset();
  history_.clear();
  // clear() gave both subjects new state numbers with none of them clean. A subject without
  // unsaved changes is marked again, or undoing back to this point later would show it as
  // modified.
  if (!modified_) history_.markClean(EditSubject::WAVETABLE);
  if (!sampleModified_) history_.markClean(EditSubject::SAMPLE);
}

void Document::recordWavetable(const TableEdit& edit) {
  pending_.reset();
  if (!wavetable_) return;
  try {
    pending_ = recordTableEdit(*wavetable_, edit);
  } catch (const std::bad_alloc&) {
    // Without its record the change cannot be undone: keepRecord drops the history.
  }
}

void Document::recordSample(const SampleEdit& edit) {
  pending_.reset();
  if (!sample_) return;
  try {
    pending_ = recordSampleEdit(*sample_, edit);
  } catch (const std::bad_alloc&) {
  }
}

void Document::keepRecord(EditSubject subject, std::size_t length) {
  // Taking the record empties pending_, so one announcement covers one edit. The length foreseen
  // at the announcement must match what is stored now: a table that was to hold 4096 samples but
  // lost its data gives 0, and the history is dropped.
  std::optional<EditRecord> record = std::exchange(pending_, std::nullopt);
  if (!record || record->subject != subject || record->lengthAfter != length) {
    restartHistory();
    return;
  }
  history_.push(std::move(*record));
}

void Document::replaceWavetable(const std::string& label, std::unique_ptr<Wavetable> table) {
  replace(label, std::move(table), false, nullptr);
}

void Document::replaceWavetable(const std::string& label, std::unique_ptr<Wavetable> table,
                                std::unique_ptr<Wavetable> speech) {
  // True even for a null speech table, which then takes the current one away; the overload above
  // leaves the speech table alone.
  replace(label, std::move(table), true, std::move(speech));
}

void Document::replace(const std::string& label, std::unique_ptr<Wavetable> table, bool withSpeech,
                       std::unique_ptr<Wavetable> speech) {
  pending_.reset();
  EditRecord record;
  record.label = label;
  record.replacement = true;
  // The old table moves into the record itself, not as a copy. Once step() swaps it back, the
  // older records of edits in place fit it again.
  record.table = std::exchange(wavetable_, std::move(table));
  record.withSpeech = withSpeech;
  if (withSpeech) record.speech = std::exchange(speechTable_, std::move(speech));
  history_.push(std::move(record));
  // push gave the new table its own state number, which joins the clean ones. If the old table had
  // unsaved edits at state 5, the new one is 6 and clean; undo returns to 5, which is not in the
  // set, and the document is modified again.
  history_.addClean(EditSubject::WAVETABLE);
  ++wavetableChanges_;
  publishWavetable();
  setUnsaved(false, sampleModified_);
  notify(DocumentChange::WAVETABLE);
  if (withSpeech) notify(DocumentChange::SPEECH);
}

bool Document::undo() { return step(true); }

bool Document::redo() { return step(false); }

bool Document::step(bool undo) {
  pending_.reset();
  EditRecord* record = undo ? history_.undoRecord() : history_.redoRecord();
  if (!record) return false;
  // These are read before the history moves: stepBack and stepForward may drop records to stay
  // within the memory limit, and `record` would then point to freed memory.
  const bool table = record->subject == EditSubject::WAVETABLE;
  const bool replacement = record->replacement;
  const bool withSpeech = record->withSpeech;
  bool done = true;
  if (replacement) {
    std::swap(wavetable_, record->table);
    if (withSpeech) std::swap(speechTable_, record->speech);
  } else if (table) {
    done = wavetable_ && exchange(*record, *wavetable_, undo);
  } else {
    done = sample_ && exchange(*record, *sample_, undo);
  }
  if (done) {
    if (undo) {
      history_.stepBack();
    } else {
      history_.stepForward();
    }
  }
  // This runs even when the exchange failed, because the table may have changed its header or lost
  // its data on the way.
  if (table) {
    ++wavetableChanges_;
    publishWavetable();
  } else {
    publishSample();
  }
  if (done) {
    setUnsaved(!history_.isClean(EditSubject::WAVETABLE), !history_.isClean(EditSubject::SAMPLE));
  } else {
    // Out of memory: a table that could not grow has lost its data, as
    // after a failed paste, and the records no longer fit it.
    setUnsaved(modified_ || table, sampleModified_);
    restartHistory();
  }
  if (replacement) {
    notify(DocumentChange::WAVETABLE);
    if (withSpeech) notify(DocumentChange::SPEECH);
  } else {
    notify(table ? DocumentChange::WAVETABLE_RESTORED : DocumentChange::SAMPLE_RESTORED);
  }
  return done;
}
