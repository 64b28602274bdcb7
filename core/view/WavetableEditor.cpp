/*
 * Turns a display selection into wave indices, runs edits on the table and brings the display back
 * in line with the result. A command checks first whether it can run, then calls beforeEdit while
 * the table still holds its old state, changes the table, updates the display and finally calls
 * edited. Edits of waves go through refreshData, because the display draws expanded samples that
 * must be rebuilt from the table; header edits skip that step. Positions on the display count
 * samples, so dividing by the wave length gives a wave index, and multiplying leads back.
 */
#include "core/view/WavetableEditor.h"

#include <algorithm>

#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "core/view/WaveDisplayModel.h"

namespace {

// The cursor and playback markers can be dragged; the capacity and step markers lack that flag
// because their positions are computed here.
constexpr std::uint32_t kCursorFlags = MARKER_VISIBLE | MARKER_DRAGGABLE | MARKER_BAND;
constexpr std::uint32_t kPlaybackFlags = MARKER_DRAGGABLE | MARKER_BAND;  // shown only while a preview plays
constexpr std::uint32_t kCapacityFlags = MARKER_VISIBLE | MARKER_HANDLE_LEFT | MARKER_SMALL;
constexpr std::uint32_t kStepFlags = MARKER_VISIBLE | MARKER_SMALL;

}  // namespace

const char* editErrorMessage(int code) {
  if (code == kEditTooFewWaves) return "A wavetable needs at least 8 waves !";
  return clipboardErrorMessage(code);
}

const char* operationLabel(WaveOperation operation) {
  switch (operation) {
    case WaveOperation::NORMALIZE_TABLE:
    case WaveOperation::NORMALIZE_WAVES:
      return "Normalize";
    case WaveOperation::ALIGN_PHASES:
      return "Align Phases";
    case WaveOperation::BITCRUSH:
      return "Bitcrush";
    case WaveOperation::COMPRESS:
      return "Compress";
    case WaveOperation::SMOOTH:
      return "Smooth";
  }
  return "";
}

// The display is held by reference and must outlive the editor. Step markers get only their colour
// here; updateStepMarkers gives them positions and visibility once a table is known.
WavetableEditor::WavetableEditor(WaveDisplayModel& display) : display_(display) {
  display_.setMarkerFlags(kCursorMarker, kCursorFlags);
  display_.setMarkerColour(kCursorMarker, 0.75f, 0.6f, 0.0f, 0.35f);
  display_.setMarkerFlags(kPlaybackMarker, kPlaybackFlags);
  display_.setMarkerColour(kPlaybackMarker, 0.36f, 0.6f, 0.18f, 0.75f);
  display_.setMarker(kCapacityMarker, kCapacityPosition, 0);
  display_.setMarkerFlags(kCapacityMarker, kCapacityFlags);
  display_.setMarkerColour(kCapacityMarker, 0.2f, 0.4f, 0.8f, 0.75f);
  for (int i = 0; i < kStepMarkerCount; ++i) display_.setMarkerColour(kFirstStepMarker + i, 0.2f, 0.5f, 0.8f, 0.8f);
  display_.setSnap(1.0f);
  display_.setLimit(kCapacityPosition);
}

// Only the pointer is kept, so the table must stay alive until another show call replaces it.
void WavetableEditor::show(Wavetable* table) {
  table_ = table;
  if (table_) {
    const float waveLength = table_->header.waveLength;
    // The expanded samples must be rebuilt before their pointer and length are handed to the
    // display below.
    table_->rebuildExpanded();
    display_.setStripeWidth(waveLength);
    display_.setSnap(waveLength);
    display_.setData(table_->expanded(), static_cast<std::uint64_t>(table_->expandedLength()));
    updateStepMarkers(table_->header.sections);
  } else {
    display_.setStripeWidth(0);
    display_.setData(nullptr, 0);
    // No section lines of a table that is gone.
    for (int i = 0; i < kStepMarkerCount; ++i) display_.setMarkerFlags(kFirstStepMarker + i, 0);
  }
  display_.resetView();
}

// Both callbacks are optional, and calling an empty std::function would throw, hence the test here
// and in edited.
void WavetableEditor::beforeEdit(const TableEdit& edit) {
  if (onBeforeEdit) onBeforeEdit(edit);
}

void WavetableEditor::showChanged() {
  if (!table_) return;
  refreshData();
  restoreFixedMarkers();
}

void WavetableEditor::edited(bool voiceHears) {
  if (onEdited) onEdited(voiceHears);
}

// Divides both range ends by the wave length and drops the fraction. With 2048 samples per wave, a
// range from 4096 to 10240 gives waves 2 to 4, count 3; an end at 10000 gives count 2, as a partly
// covered last wave is left out.
WaveSpan WavetableEditor::selectedWaves() const {
  if (!table_ || table_->header.waveLength == 0) return {};
  const auto [s, e] = display_.getRange(0);
  const float waveLength = table_->header.waveLength;
  const int count = table_->header.waveCount;
  // A selection left over from a longer table may lie beyond this one.
  const int first = std::clamp(static_cast<int>(std::min(s, e) / waveLength), 0, count);
  const int last = std::clamp(static_cast<int>(std::max(s, e) / waveLength), 0, count);
  return {first, last - first};
}

// The wave length test also protects the divisions by it in selectedWaves and paste.
bool WavetableEditor::canEdit() const { return table_ && !table_->isSpeech() && table_->header.waveLength != 0; }

// Needs a table; callers check that first. Pointer and length are passed again after each rebuild,
// since an edit can change the number of waves.
void WavetableEditor::refreshData() {
  table_->rebuildExpanded();
  display_.setData(table_->expanded(), static_cast<std::uint64_t>(table_->expandedLength()));
}

bool WavetableEditor::apply(WaveOperation operation, int bits) {
  if (!canEdit()) return false;
  const WaveSpan span = selectedWaves();
  // The span is turned into a half-open range, first to end. An empty selection, or one wholly
  // beyond the table, widens to the whole table.
  const int first = span.count != 0 ? span.first : 0;
  const int end = span.count != 0 ? span.first + span.count : table_->header.waveCount;
  Wavetable& t = *table_;
  // Aligning phases rebuilds the levels of every wave, not only the selected ones.
  const int changedFirst = operation == WaveOperation::ALIGN_PHASES ? 0 : first;
  // With 64 waves and waves 10 to 14 selected, aligning phases reports 0 and 64, the other
  // operations 10 and 5. The count is passed twice below because these operations keep the number
  // of waves.
  const int changedCount = (operation == WaveOperation::ALIGN_PHASES ? t.header.waveCount : end) - changedFirst;
  beforeEdit({operationLabel(operation), {changedFirst, changedCount, changedCount}});
  switch (operation) {
    case WaveOperation::NORMALIZE_TABLE:
      normalize(t, false, first, end);
      break;
    case WaveOperation::NORMALIZE_WAVES:
      normalize(t, true, first, end);
      break;
    case WaveOperation::ALIGN_PHASES:
      alignPhases(t, first, end);
      break;
    case WaveOperation::BITCRUSH:
      // The default of 0 bits becomes 1.
      bitcrush(t, std::clamp(bits, 1, 15), first, end);
      break;
    case WaveOperation::COMPRESS:
      compress(t, kCompressAmount, first, end);
      break;
    case WaveOperation::SMOOTH:
      smoothWaves(t, kSmoothAmount, first, end);
      break;
  }
  refreshData();
  edited(true);
  return true;
}

int WavetableEditor::copy() {
  if (!canEdit()) return kClipboardOk;
  const WaveSpan span = selectedWaves();
  // The cursor stands behind the last wave: nothing to copy, and the
  // clipboard keeps what it holds.
  if (span.first >= table_->header.waveCount) return kClipboardOk;
  // A collapsed selection still copies one wave, the one its start lies on.
  return copyWaves(*table_, clipboard_, span.first, std::max(span.count, 1));
}

int WavetableEditor::cut() {
  if (!canEdit()) return kClipboardOk;
  const WaveSpan span = selectedWaves();
  if (span.first >= table_->header.waveCount) return kClipboardOk;
  const int n = std::max(span.count, 1);
  // Refused before beforeEdit and before the clipboard is written: with a minimum of 8, cutting 3
  // of 10 waves would leave 7.
  if (table_->header.waveCount - n < kMinWaveCount) return kEditTooFewWaves;
  beforeEdit({"Cut", {span.first, n, 0}});
  const int code = cutWaves(*table_, clipboard_, span.first, n);
  if (code != kClipboardOk) return code;
  refreshData();
  const float waveLength = table_->header.waveLength;
  const float from = static_cast<float>(span.first) * waveLength;
  const float removed = static_cast<float>(n) * waveLength;
  // A cursor on a removed wave stays where the cut was, on the wave that
  // moved up, instead of landing before it (or before the table's start).
  const float cursor = display_.getMarkerPosition(kCursorMarker);
  display_.shiftMarkers(from, -removed);
  if (cursor >= from && cursor < from + removed) display_.setMarker(kCursorMarker, from, 0);
  restoreFixedMarkers();
  display_.deselectAll();
  edited(true);
  return kClipboardOk;
}

int WavetableEditor::paste() {
  if (!canEdit() || clipboard_.length == 0) return kClipboardOk;
  const int count = table_->header.waveCount;
  const int n = clipboard_.blockCount();
  // Checked before beforeEdit, so a refused paste leaves table and display as they were.
  if (count + n > kMaxWaveCount) return kClipboardTooManyWaves;
  const float waveLength = table_->header.waveLength;
  // An index equal to count is allowed and appends behind the last wave.
  const int i = std::clamp(static_cast<int>(display_.getMarkerPosition(kCursorMarker) / waveLength), 0, count);
  // The display lets go of the old samples while they are moved, which
  // clamps its view to nothing; the user's view comes back with the data.
  const float zoom = display_.zoom();
  const float offset = display_.offset();
  beforeEdit({"Paste", {i, 0, n}});
  const int code = pasteWaves(*table_, clipboard_, i, [this] { display_.setData(nullptr, 0); });
  if (code == kClipboardNoMemory) edited(true);  // the table lost its data
  if (code != kClipboardOk) return code;
  refreshData();
  // Must follow refreshData, because the view is clamped to the data the display holds.
  display_.setView(zoom, offset);
  const float from = static_cast<float>(i) * waveLength;
  const float to = static_cast<float>(i + n) * waveLength;
  // Pasting 2 waves of 2048 samples at wave 3 gives from 6144 and to 10240, so markers move by
  // 4096.
  display_.shiftMarkers(from, to - from);
  restoreFixedMarkers();
  display_.setRange(0, from, to);
  display_.showRange(0, true);
  // Set explicitly after the shift, so that a second paste lands behind the first.
  display_.setMarker(kCursorMarker, to, 0);
  edited(true);
  return kClipboardOk;
}

// Dereferences the table unchecked, so callers must have one.
void WavetableEditor::restoreFixedMarkers() {
  display_.setMarker(kCapacityMarker, kCapacityPosition, 0);
  // Fewer waves than sections would mean sections the Steps control refuses.
  WavetableHeader& h = table_->header;
  // If 10 waves remain and the header says 16 sections, it becomes 10. The cast is lossless, as
  // the count is below a one-byte value here.
  if (h.sections > h.waveCount) h.sections = static_cast<std::uint8_t>(h.waveCount);
  updateStepMarkers(h.sections);
}

void WavetableEditor::updateStepMarkers(int steps) {
  if (!table_) return;
  // Hides the whole pool first, so going from 8 steps to 4 leaves no old lines behind.
  for (int i = 0; i < kStepMarkerCount; ++i) display_.setMarkerFlags(kFirstStepMarker + i, 0);
  const WavetableHeader& h = table_->header;
  const float total = static_cast<float>(h.waveCount) * static_cast<float>(h.waveLength);
  // Spacing comes from the header, while the argument only limits how many lines are drawn. For 64
  // waves of 2048 samples in 4 sections it is 32768, with lines at 0, 32768, 65536 and 98304 and
  // none at the table's end.
  const float d = h.sections != 0 ? total / static_cast<float>(h.sections) : total;
  float position = 0;
  for (int i = 0; i < std::clamp(steps, 0, kStepMarkerCount); ++i) {
    display_.setMarker(kFirstStepMarker + i, position, 0);
    display_.setMarkerFlags(kFirstStepMarker + i, kStepFlags);
    position += d;
  }
}

int WavetableEditor::stepsLimit() const {
  return table_ ? std::min(static_cast<int>(table_->header.waveCount), kMaxSections) : 0;
}

void WavetableEditor::setSteps(int value) {
  if (!table_) return;
  // With 100 waves, 300 becomes 100 and 0 ends up as 1; the limit of 255 keeps the value within
  // the header's byte.
  const int v = std::min(value, stepsLimit());
  beforeEdit({"Steps", {}, true});
  table_->header.sections = static_cast<std::uint8_t>(v <= 0 ? 1 : v);
  updateStepMarkers(table_->header.sections);
  edited(false);
}

void WavetableEditor::setQuality(Quality quality) {
  if (!table_) return;
  beforeEdit({"Quality", {}});
  std::uint8_t& flags = table_->header.flags;
  // Clears the old quality bits but keeps the other flags. A choice that is neither Smooth nor
  // Brutal is stored as both bits clear.
  flags = static_cast<std::uint8_t>(flags & ~kQualityMask);
  if (quality == Quality::Smooth) flags |= kQualitySmooth;
  if (quality == Quality::Brutal) flags |= kQualityBrutal;
  // The voice takes the quality from the Quality choice, not from the header.
  edited(false);
}

void WavetableEditor::setName(std::string_view name) {
  if (!table_) return;
  beforeEdit({"Rename", {}, true});
  table_->setName(name);
  edited(false);
}

// The result keeps its fraction: position 3072 with 2048 samples per wave gives 1.5.
float WavetableEditor::previewWave() const {
  if (!table_ || table_->header.waveLength == 0) return 0;
  const float p = display_.isRangeVisible(0) ? display_.getRange(0).first : display_.getMarkerPosition(kCursorMarker);
  return p / static_cast<float>(table_->header.waveLength);
}
