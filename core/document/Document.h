#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/EditChange.h"
#include "core/document/EditHistory.h"

class PreviewEngine;
class Sample;
class Wavetable;

// The editor's modes: which of the sample and the lyrics editors is shown.
inline constexpr int kNoMode = 0;
inline constexpr int kSampleMode = 1;
inline constexpr int kTextMode = 2;

// What changed in a document; observers are told after the change.
enum class DocumentChange {
  WAVETABLE,           // another table (or none) became the current one
  WAVETABLE_EDITED,    // the current table's waves or header changed in place
  SAMPLE,              // another sample (or none) became the current one
  SAMPLE_EDITED,       // the current sample changed in place
  SPEECH,              // another speech table (or none)
  MODIFIED,            // the modified state
  MODE,                // the editor mode
  WAVETABLE_RESTORED,  // undo or redo changed the current table in place: views show it anew
  SAMPLE_RESTORED,     // undo or redo changed the current sample in place
};
// The history of undo and redo changes only with the changes above.

// What the editor is working on: the current wavetable, the current sample,
// the speech table of text mode, the editor mode and whether there are
// changes the user has not saved or sent. It is the one owner of these
// objects; the panels show them, edit them through it and learn of changes
// as its observers. GUI thread only.
//
// The preview voice never sees these objects: after every change it can hear
// the document hands it an immutable copy (a snapshot), so a table can be
// replaced, edited or freed here while a note sounds.
class Document {
 public:
  using Observer = std::function<void(DocumentChange)>;

  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Observers are told in the order they were added. The id removes one.
  int addObserver(Observer observer);
  void removeObserver(int id);

  // The voice that plays snapshots of the sample and the wavetable (null:
  // none); it gets the current ones at once.
  void attachVoice(PreviewEngine* engine);

  Wavetable* wavetable() const { return wavetable_.get(); }
  Sample* sample() const { return sample_.get(); }
  Wavetable* speechTable() const { return speechTable_.get(); }
  int mode() const { return mode_; }
  // Unsaved changes of the wavetable or of the sample.
  bool modified() const { return modified_ || sampleModified_; }
  // Counts every change of the current wavetable (another one, or an edit),
  // so that work that took a copy can tell whether it is still current.
  unsigned editCount() const { return wavetableChanges_; }

  // A new current table (null: none), with nothing unsaved.
  void setWavetable(std::unique_ptr<Wavetable> table);
  // The current table was edited in place. voiceHears: the change reaches
  // what the voice plays (waves, layout, quality), not only the name or the
  // sections, so that a typed name does not copy the table at every key.
  void wavetableEdited(bool voiceHears = true);
  // A new current sample (null: none), with no edits yet.
  void setSample(std::unique_ptr<Sample> sample);
  // The current sample was edited in place. Its edits stay unsaved until
  // it is written (sampleSaved) or replaced, whatever happens to the table:
  // a table built from it, saved or sent, does not hold the recording.
  void sampleEdited();
  void sampleSaved();
  void setSpeechTable(std::unique_ptr<Wavetable> table);
  // Text mode lets go of the sample, sample mode of the speech table. The
  // same mode again, or one that is neither, changes nothing.
  void setMode(int mode);
  // The wavetable's unsaved state. Saved or sent: false. The observers
  // hear of the document's state only when it changes.
  void setModified(bool modified);
  // Lets go of everything: no mode, nothing unsaved.
  void clear();

  // Undo and redo. An editor tells the document what it is about to change
  // just before it changes the current table or sample in place; the
  // change then ends with wavetableEdited or sampleEdited, which keep it as
  // a record. A change that was not announced so drops the history, which
  // would no longer fit the objects. A new current table, sample or speech
  // table given by setWavetable, setSample or setSpeechTable (New, Open,
  // the imports) starts a new history.
  void recordWavetable(const TableEdit& edit);
  void recordSample(const SampleEdit& edit);
  // A table the user made from the current one's sources (a conversion, a
  // rendered text) takes its place as a change that can be undone, with
  // nothing unsaved in it; speech, when given, replaces the speech table too.
  void replaceWavetable(const std::string& label, std::unique_ptr<Wavetable> table);
  void replaceWavetable(const std::string& label, std::unique_ptr<Wavetable> table, std::unique_ptr<Wavetable> speech);
  // False when there is nothing to undo or redo, or no memory to do it (the
  // history is then dropped). The voice hears the outcome as after an edit.
  bool undo();
  bool redo();
  const EditHistory& history() const { return history_; }
  EditHistory& history() { return history_; }

 private:
  void notify(DocumentChange change);
  void publishWavetable();
  void publishSample();
  // Sets both unsaved states, telling the observers when modified() changes.
  void setUnsaved(bool wavetable, bool sample);
  // A history that starts from the objects as they are now.
  void restartHistory();
  // Keeps the announced change of `subject`, which left `length` samples of
  // storage; an unannounced or other change drops the history instead.
  void keepRecord(EditSubject subject, std::size_t length);
  bool step(bool undo);
  void replace(const std::string& label, std::unique_ptr<Wavetable> table, bool withSpeech,
               std::unique_ptr<Wavetable> speech);

  std::unique_ptr<Wavetable> wavetable_;
  std::unique_ptr<Sample> sample_;
  std::unique_ptr<Wavetable> speechTable_;
  int mode_ = kNoMode;
  bool modified_ = false;
  bool sampleModified_ = false;
  unsigned wavetableChanges_ = 0;
  EditHistory history_;
  std::optional<EditRecord> pending_;  // announced, not made yet
  PreviewEngine* voice_ = nullptr;
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserverId_ = 1;
};
