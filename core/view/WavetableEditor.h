#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/document/EditChange.h"
#include "core/dsp/WaveClipboard.h"
#include "core/model/WavetableHeader.h"

class Wavetable;
class WaveDisplayModel;

// The waves a selection covers: first .. first + count - 1.
struct WaveSpan {
  int first = 0;
  int count = 0;
};

// The editing commands of the wavetable editor's menu besides the clipboard.
enum class WaveOperation { NORMALIZE_TABLE, NORMALIZE_WAVES, ALIGN_PHASES, BITCRUSH, COMPRESS, SMOOTH };

// Cut refused: the table would keep fewer waves than a wavetable may have
// (its file could not be read back). Nothing changed.
inline constexpr int kEditTooFewWaves = 16;

// The message a front end shows for a cut or paste result, or nullptr for none.
const char* editErrorMessage(int code);
// What Undo and Redo call an operation.
const char* operationLabel(WaveOperation operation);

// What the wavetable editor does without a window: it shows the current
// table on a wave display (every wave at full length, one after the other),
// turns the display's selection into a span of waves, runs the editing
// operations and the clipboard on that span, and keeps the display's markers
// in step with the table. It never owns the table.
class WavetableEditor {
 public:
  // The display's markers.
  static constexpr int kCursorMarker = 0;    // the current wave, a band
  static constexpr int kPlaybackMarker = 1;  // moved by the main window while a preview plays
  static constexpr int kCapacityMarker = 2;  // end of what a user slot holds
  static constexpr int kFirstStepMarker = 3;
  static constexpr int kStepMarkerCount = 1024;
  // A user slot's bytes hold 16-bit samples, and half of every full-wave
  // block is its levels area: this many samples of the display fit.
  static constexpr float kCapacityPosition = static_cast<float>(kUserSlotBytes / sizeof(std::int16_t) / 2);
  static constexpr int kMaxSections = 255;  // the header keeps one byte
  static constexpr float kCompressAmount = 0.25f;
  static constexpr float kSmoothAmount = 0.75f;

  // Configures the display's markers, limit and snap.
  explicit WavetableEditor(WaveDisplayModel& display);
  WavetableEditor(const WavetableEditor&) = delete;
  WavetableEditor& operator=(const WavetableEditor&) = delete;

  // Shows a table (the display part of the editor's showWavetable), or
  // clears the editor for nullptr.
  void show(Wavetable* table);
  Wavetable* table() const { return table_; }

  // Called just before every change of the table with what it changes,
  // so that the change can be undone.
  std::function<void(const TableEdit& edit)> onBeforeEdit;
  // Called after every change of the table; voiceHears is false for the
  // changes the preview voice does not read (name, sections, quality flag).
  std::function<void(bool voiceHears)> onEdited;
  // The table was changed from outside (undo, redo): the display shows its
  // waves, size and sections again, the view and selection stay.
  void showChanged();

  // A table with waves to edit (not a speech payload).
  bool canEdit() const;

  // The waves that range 0 covers, whether it is shown or not, limited to
  // the table; count 0 when it covers none (a collapsed selection).
  WaveSpan selectedWaves() const;

  // Runs an operation on the selected waves, or on all of them when none
  // are selected; bits is for BITCRUSH (1..15). Returns false when there
  // is nothing to edit: no table, or a speech payload instead of waves.
  bool apply(WaveOperation operation, int bits = 0);

  // The clipboard commands, on the selected waves or the wave under the
  // cursor. Results: kClipboardOk or a code of dsp/WaveClipboard.h or
  // kEditTooFewWaves, for editErrorMessage.
  int copy();
  int cut();
  // Inserts the clipboard's waves before the wave under the cursor, selects
  // them and puts the cursor behind them.
  int paste();
  const WaveClipboard& clipboard() const { return clipboard_; }

  // Thin lines at the starts of the first `steps` step-travel sections.
  void updateStepMarkers(int steps);
  // The largest Steps value the table takes.
  int stepsLimit() const;
  // The Steps control's reaction: at most stepsLimit, 0 meaning one section.
  void setSteps(int value);
  void setQuality(Quality quality);
  void setName(std::string_view name);

  // Where the preview starts, in waves: the selection's start while it is
  // shown, else the cursor.
  float previewWave() const;

 private:
  // The display shows the table's current waves again.
  void refreshData();
  // After a cut or paste: the capacity mark stays where a slot ends and the
  // sections are laid out again over the new number of waves.
  void restoreFixedMarkers();
  void beforeEdit(const TableEdit& edit);
  void edited(bool voiceHears);

  WaveDisplayModel& display_;
  Wavetable* table_ = nullptr;
  WaveClipboard clipboard_;
};
