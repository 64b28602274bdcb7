#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/document/EditChange.h"
#include "core/dsp/S2WAlgorithm.h"

class Sample;
class WaveDisplayModel;
struct PreviewControls;

// The span the user selected on the sample display, limited to the sample.
struct SampleSelection {
  int start = 0;
  int length = 0;
  int direction = 1;  // -1 when it was dragged from right to left
};

// The edits of the sample editor's menu that change levels, not length.
enum class SampleGain { NORMALIZE, FADE_IN, FADE_OUT, NOISE_GATE };
// What Undo and Redo call a gain.
const char* gainLabel(SampleGain gain);

// What the sample editor does without a window: it shows the current
// recording on a wave display, places the conversion markers around the
// sound, runs the edits of its menu on the display's selection, keeps the
// display's markers in step with the samples, holds its own clipboard of
// samples, and says which stretch the preview plays and which one Build
// converts. It never owns the sample, which has one 16-bit channel
// (Sample::keepOneChannel).
class SampleEditor {
 public:
  // The display's markers.
  static constexpr int kCursorMarker = 0;    // where Paste inserts
  static constexpr int kStartMarker = 1;     // conversion start
  static constexpr int kEndMarker = 2;       // conversion end
  static constexpr int kPlaybackMarker = 3;  // moved by the main window while the sample plays
  // What Count 0, or a text that is no count, asks for: as many waves as a table holds.
  static constexpr int kUnlimitedCount = 4096;

  // Configures the display's markers and snap.
  explicit SampleEditor(WaveDisplayModel& display);
  SampleEditor(const SampleEditor&) = delete;
  SampleEditor& operator=(const SampleEditor&) = delete;

  // Shows a recording with the whole of it in view and no conversion
  // markers placed yet; null empties the display. A sample that is not of
  // one 16-bit channel is shown as none.
  void show(Sample* sample);
  Sample* sample() const { return sample_; }

  // Called just before every edit of the samples with what it changes, so
  // that the edit can be undone.
  std::function<void(const SampleEdit& edit)> onBeforeEdit;
  // Called after every edit that changed the samples.
  std::function<void()> onEdited;
  // The samples were changed from outside (undo, redo): the display shows
  // them again; markers beyond the end stay on it.
  void showChanged() { refreshData(); }

  // The selection, empty while none is shown.
  SampleSelection selection() const;
  void selectAll();
  void deselectAll();

  // Marks the sound: the conversion start on the first sample reaching
  // 10 % of full scale, the end on the last one reaching 1 %.
  void markSound();
  // The stretch the conversion markers enclose (start may exceed stop when
  // the user crossed them); 0..0 while they are not placed.
  int conversionStart() const;
  int conversionStop() const;

  // The edits; each returns whether the samples changed. The gains work on
  // the selection, or on the whole sample when none is shown; the clipboard
  // commands and Trim on a selection only.
  bool applyGain(SampleGain gain);
  // Copies the selection; dragged from right to left, it is kept reversed.
  bool copy();
  bool cut();
  // Inserts the clipboard at the cursor and selects what was pasted; false,
  // with nothing changed, when the sample's storage cannot grow.
  bool paste();
  // The selection becomes the whole sample, and the sound is marked anew.
  bool trim();
  const std::vector<std::int16_t>& clipboard() const { return clipboard_; }

  // The stretch the sample preview plays: the selection while one is shown,
  // else the conversion markers (negative while not placed).
  void publishRegion(PreviewControls& controls) const;

  // The text of the Count field as a wave count: a whole base-10 number,
  // kUnlimitedCount for one that is not, for 0 and for a negative one.
  static int waveCountOf(std::string_view text);
  // What Build converts: the marked stretch at 44100 Hz.
  S2WParams conversionParams(int waveLength, int count) const;

 private:
  bool editable() const;
  // The display shows the sample's samples again, and the markers stay on it.
  void refreshData();
  void beforeEdit(const SampleEdit& edit);
  void edited();

  WaveDisplayModel& display_;
  Sample* sample_ = nullptr;
  std::vector<std::int16_t> clipboard_;
};
