#include "core/document/Document.h"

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
  return nextObserverId_++;
}

void Document::removeObserver(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Document::notify(DocumentChange change) {
  // An observer may add or remove observers; the ones present now are told.
  const auto observers = observers_;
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
  notify(DocumentChange::WAVETABLE);
}

void Document::wavetableEdited(bool voiceHears) {
  if (voiceHears) publishWavetable();
  ++wavetableChanges_;
  setModified(true);
  notify(DocumentChange::WAVETABLE_EDITED);
}

void Document::setSample(std::unique_ptr<Sample> sample) {
  sample_ = std::move(sample);
  publishSample();
  setUnsaved(modified_, false);
  notify(DocumentChange::SAMPLE);
}

void Document::sampleEdited() {
  publishSample();
  setUnsaved(modified_, true);
  notify(DocumentChange::SAMPLE_EDITED);
}

void Document::sampleSaved() { setUnsaved(modified_, false); }

void Document::setSpeechTable(std::unique_ptr<Wavetable> table) {
  speechTable_ = std::move(table);
  notify(DocumentChange::SPEECH);
}

void Document::setMode(int mode) {
  if (mode == mode_ || (mode != kSampleMode && mode != kTextMode)) return;
  if (mode == kTextMode) {
    if (sample_) setSample(nullptr);
  } else if (speechTable_) {
    setSpeechTable(nullptr);
  }
  mode_ = mode;
  notify(DocumentChange::MODE);
}

void Document::setModified(bool modified) { setUnsaved(modified, sampleModified_); }

void Document::setUnsaved(bool wavetable, bool sample) {
  const bool before = this->modified();
  modified_ = wavetable;
  sampleModified_ = sample;
  if (this->modified() != before) notify(DocumentChange::MODIFIED);
}

void Document::clear() {
  if (wavetable_) setWavetable(nullptr);
  if (sample_) setSample(nullptr);
  if (speechTable_) setSpeechTable(nullptr);
  setUnsaved(false, false);
  if (mode_ != kNoMode) {
    mode_ = kNoMode;
    notify(DocumentChange::MODE);
  }
}
