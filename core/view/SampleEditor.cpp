/*
 * Edits one mono 16-bit sample through the selection and markers of a wave display. show attaches
 * the sample; each edit then takes its span from the display, announces itself through
 * onBeforeEdit while the old samples are still there, changes the sample, brings the display up to
 * date and ends with onEdited. The cursor, range and conversion markers live in the display, so
 * methods that change the length must also move them. The same markers supply the region for
 * previewing and the parameters for conversion.
 */
#include "core/view/SampleEditor.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "core/dsp/SampleOperations.h"
#include "core/dsp/SampleShaping.h"
#include "core/model/Sample.h"
#include "core/view/WaveDisplayModel.h"
#include "core/voice/PreviewControls.h"

namespace {

// Both conversion markers are labelled and draggable, their handles facing
// the stretch between them.
constexpr std::uint32_t kStartFlags = MARKER_VISIBLE | MARKER_HANDLE_RIGHT | MARKER_LABEL | MARKER_DRAGGABLE;
constexpr std::uint32_t kEndFlags = MARKER_VISIBLE | MARKER_HANDLE_LEFT | MARKER_LABEL | MARKER_DRAGGABLE;
// Lags and bins of a recording are read as at this rate, whatever its own.
constexpr int kConversionRate = 44100;

}  // namespace

const char* gainLabel(SampleGain gain) {
  switch (gain) {
    case SampleGain::NORMALIZE:
      return "Normalize";
    case SampleGain::FADE_IN:
      return "Fade In";
    case SampleGain::FADE_OUT:
      return "Fade Out";
    case SampleGain::NOISE_GATE:
      return "Noise Gate";
  }
  return "";
}

SampleEditor::SampleEditor(WaveDisplayModel& display) : display_(display) {
  display_.setMarkerColour(kPlaybackMarker, 0.36f, 0.6f, 0.18f, 0.75f);
  display_.setSnap(1.0f);
}

bool SampleEditor::editable() const { return sample_ != nullptr; }

// A null sample, or one in another format, with more channels or with less capacity than its
// length, detaches the editor and empties the display. The pointer is kept, so an accepted sample
// must outlive its use here.
void SampleEditor::show(Sample* sample) {
  const bool oneChannel16 = sample && sample->format == Sample::kFormatInt16 && sample->channelCount == 1 &&
                            sample->capacity() >= sample->length;
  sample_ = oneChannel16 ? sample : nullptr;
  refreshData();
  display_.resetView();
  display_.setMarker(kCursorMarker, 0, kCursorMarker);
  display_.setMarkerVisible(kCursorMarker, false);
  for (int m : {kStartMarker, kEndMarker}) {
    display_.setMarker(m, 0, m);
    display_.setMarkerFlags(m, 0);
  }
  display_.setRange(0, 0, 0);
  display_.deselectAll();
}

void SampleEditor::refreshData() {
  // An empty sample shows no data but stays editable, so paste can still fill it.
  if (sample_ && sample_->length > 0) {
    display_.setData(sample_->channel16(0), static_cast<std::uint64_t>(sample_->length));
  } else {
    display_.setData(nullptr, 0);
  }
  // Markers that stood on samples now gone stay on the sample's end.
  const float end = sample_ ? static_cast<float>(sample_->length) : 0.0f;
  for (int m : {kCursorMarker, kStartMarker, kEndMarker})
    display_.setMarker(m, std::clamp(display_.getMarkerPosition(m), 0.0f, end), m);
}

void SampleEditor::beforeEdit(const SampleEdit& edit) {
  if (onBeforeEdit) onBeforeEdit(edit);
}

void SampleEditor::edited() {
  if (onEdited) onEdited();
}

// The range keeps the order in which its edges were set; this sorts them, clamps them to the
// sample and keeps the order as a direction. In a sample of 1000 frames, a range from 500 to 200
// gives start 200, length 300, direction -1.
SampleSelection SampleEditor::selection() const {
  if (!editable() || !display_.isRangeVisible(0)) return {};
  const auto [a, b] = display_.getRange(0);
  const float end = static_cast<float>(sample_->length);
  const int first = static_cast<int>(std::clamp(std::min(a, b), 0.0f, end));
  const int last = static_cast<int>(std::clamp(std::max(a, b), 0.0f, end));
  return {first, last - first, b >= a ? 1 : -1};
}

void SampleEditor::selectAll() { display_.selectAll(); }

void SampleEditor::deselectAll() { display_.deselectAll(); }

// Until this runs, show has left both conversion markers without flags, and conversionStart and
// conversionStop return 0.
void SampleEditor::markSound() {
  if (!editable()) return;
  const SoundExtent sound = soundExtent(sample_->channel16(0), sample_->length);
  display_.setMarker(kStartMarker, static_cast<float>(sound.start), kStartMarker);
  display_.setMarkerFlags(kStartMarker, kStartFlags);
  display_.setMarker(kEndMarker, static_cast<float>(sound.stop), kEndMarker);
  display_.setMarkerFlags(kEndMarker, kEndFlags);
}

int SampleEditor::conversionStart() const {
  const bool placed = display_.marker(kStartMarker).flags & MARKER_VISIBLE;
  return placed ? static_cast<int>(display_.getMarkerPosition(kStartMarker)) : 0;
}

int SampleEditor::conversionStop() const {
  const bool placed = display_.marker(kEndMarker).flags & MARKER_VISIBLE;
  return placed ? static_cast<int>(display_.getMarkerPosition(kEndMarker)) : 0;
}

bool SampleEditor::applyGain(SampleGain gain) {
  if (!editable()) return false;
  SampleSelection s = selection();
  // Without a selection the whole sample is processed; the second length test then stops on an
  // empty sample.
  if (s.length == 0) s = {0, sample_->length, 1};
  if (s.length == 0) return false;
  std::int16_t* run = sample_->channel16(0) + s.start;
  // Each span in an edit gives its place, its old length and its new length. A gain keeps the
  // length, a cut has new length 0 and a paste has old length 0.
  beforeEdit({gainLabel(gain), {{s.start, s.length, s.length}}});
  switch (gain) {
    case SampleGain::NORMALIZE:
      if (!normalizeRun(run, s.length)) return false;
      break;
    case SampleGain::FADE_IN:
      fadeInRun(run, s.length);
      break;
    case SampleGain::FADE_OUT:
      fadeOutRun(run, s.length);
      break;
    case SampleGain::NOISE_GATE:
      noiseGateRun(run, s.length);
      break;
  }
  refreshData();
  edited();
  return true;
}

bool SampleEditor::copy() {
  const SampleSelection s = selection();
  if (s.length == 0) return false;
  const std::int16_t* first = sample_->channel16(0) + s.start;
  try {
    clipboard_.assign(first, first + s.length);
  } catch (const std::bad_alloc&) {
    // What the clipboard held may be gone with the failed copy: hold nothing
    // rather than part of it.
    clipboard_.clear();
    return false;
  }
  // A selection made from right to left is copied backwards, so frames 1 2 3 are pasted as 3 2 1.
  if (s.direction < 0) std::reverse(clipboard_.begin(), clipboard_.end());
  return true;
}

bool SampleEditor::cut() {
  const SampleSelection s = selection();
  // Copying comes first, so if the clipboard cannot be filled, nothing has been announced or
  // removed.
  if (!copy()) return false;
  beforeEdit({"Cut", {{s.start, s.length, 0}}});
  removeFrames(*sample_, s.start, s.length);
  // Must precede refreshData, which clamps markers to the shortened sample. After cutting 200..500
  // from 1000 frames, a marker at 900 belongs at 600; clamped first, it would already have dropped
  // to 700 and then be shifted wrongly.
  display_.shiftMarkers(static_cast<float>(s.start + s.length), -static_cast<float>(s.length));
  display_.setRange(0, static_cast<float>(s.start), static_cast<float>(s.start));
  display_.deselectAll();
  refreshData();
  edited();
  return true;
}

bool SampleEditor::paste() {
  if (!editable() || clipboard_.empty()) return false;
  const int n = static_cast<int>(clipboard_.size());
  const int at = static_cast<int>(
      std::clamp(display_.getMarkerPosition(kCursorMarker), 0.0f, static_cast<float>(sample_->length)));
  beforeEdit({"Paste", {{at, 0, n}}});
  if (!insertFrames(*sample_, at, clipboard_.data(), n)) return false;
  refreshData();
  const float from = static_cast<float>(at);
  const float to = static_cast<float>(at + n);
  display_.shiftMarkers(from, to - from);
  display_.setRange(0, from, to);
  display_.showRange(0, true);
  // Leaves the cursor behind the new frames, so repeated pastes follow one another: 200 frames
  // pasted at 300 select 300..500, and the next paste goes in at 500.
  display_.setMarker(kCursorMarker, to, kCursorMarker);
  edited();
  return true;
}

bool SampleEditor::trim() {
  const SampleSelection s = selection();
  if (s.length == 0) return false;
  // The tail goes first, so that the head's place is the same before and after it.
  const int end = s.start + s.length;
  // Keeping 200..500 of 1000 frames is announced as removing 500 frames at 500, then 200 at 0.
  beforeEdit({"Trim", {{end, sample_->length - end, 0}, {0, s.start, 0}}});
  keepFrames(*sample_, s.start, s.length);
  display_.shiftMarkers(0, -static_cast<float>(s.start));
  display_.deselectAll();
  refreshData();
  // Needs the trimmed data, since it searches the sample for its sound and places the conversion
  // markers anew.
  markSound();
  display_.resetView();
  edited();
  return true;
}

// The edges are passed on unsorted and unclamped, unlike in selection(). A conversion marker that
// is not placed is sent as -1, because 0 is a real position.
void SampleEditor::publishRegion(PreviewControls& controls) const {
  const bool selected = editable() && display_.isRangeVisible(0);
  const auto [a, b] = display_.getRange(0);
  controls.selectionStart.store(a);
  controls.selectionEnd.store(b);
  controls.selectionVisible.store(selected);
  const auto placed = [&](int m) {
    return (display_.marker(m).flags & MARKER_VISIBLE) ? display_.getMarkerPosition(m) : -1.0f;
  };
  controls.startMarker.store(placed(kStartMarker));
  controls.endMarker.store(placed(kEndMarker));
}

int SampleEditor::waveCountOf(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return kUnlimitedCount;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The whole trimmed text must be a positive number: " 12 " gives 12, while "12x", "+5", "0" and
  // a value too large for int give kUnlimitedCount.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return kUnlimitedCount;
  return value;
}

S2WParams SampleEditor::conversionParams(int waveLength, int count) const {
  S2WParams params;
  params.start = conversionStart();
  params.stop = conversionStop();
  params.count = count;
  params.waveLength = waveLength;
  params.sampleRate = kConversionRate;
  return params;
}
