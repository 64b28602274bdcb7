#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/view/DisplayMarker.h"
#include "core/view/InputModifiers.h"

enum DragKind { DRAG_NONE, DRAG_SELECT, DRAG_MARKER, DRAG_RANGE };

// What the model tells its window: a view, marker or range change to report
// to the owner, or a request to repaint.
struct DisplayNotice {
  enum Kind { SCROLL, MARKER, RANGE, REPAINT };
  Kind kind;
  int index;  // marker or range index; 0 for SCROLL and REPAINT
};

// Everything a wave display knows and decides without a window: the view
// (zoom in samples per pixel, offset in samples), markers and ranges, the
// drawing options, the hit tests and the press/motion/release state machine.
// Positions are floats in samples of the run on show; the mouse works in
// window pixels, y growing downwards. The model never owns the samples.
class WaveDisplayModel {
 public:
  static constexpr int kFreeMarkerCount = 1040;  // markers the owner may use
  static constexpr int kRangeCount = 16;         // range 0 is the selection
  static constexpr int kMarkerCount = kFreeMarkerCount + 2 * kRangeCount;
  static constexpr float kMinZoom = 1.0f / 16;  // at most 16 pixels per sample
  static constexpr float kHandlePixels = 20;    // drawn handle size
  // Options of setOptions.
  static constexpr unsigned kOptionPressSelects = 1;  // a press on empty ground places the cursor
  static constexpr unsigned kOptionDragSelects = 2;   // dragging opens and moves range 0

  std::function<void(const DisplayNotice&)> notify;

  WaveDisplayModel();
  WaveDisplayModel(const WaveDisplayModel&) = delete;
  WaveDisplayModel& operator=(const WaveDisplayModel&) = delete;

  // --- Owner's operations --------------------------------------------------
  // Shows another run (null and 0 clear it); keeps the view, re-clamped. The
  // display summarises the run for the zoomed-out view: after changing the
  // samples in place, call setData again with the same run.
  void setData(const std::int16_t* samples, std::uint64_t count);
  // The whole run in view, offset 0; not clamped.
  void resetView();
  void setOffset(float position);
  // Zoom and offset together, clamped to the run (a view kept across edits).
  void setView(float zoom, float offset);
  void setOptions(unsigned options) { options_ = options; }
  void setSnap(float unit) { snapUnit_ = unit; }
  void setStripeWidth(float samples) { stripeWidth_ = samples; }
  void setLimit(float position) { limit_ = position; }
  void setBackground(float r, float g, float b) { background_ = {r, g, b, 1.0f}; }

  void setMarker(int index, float position, int label);
  void setMarkerColour(int index, float r, float g, float b, float a) { markers_[index].colour = {r, g, b, a}; }
  void setMarkerFlags(int index, std::uint32_t flags) { markers_[index].flags = flags; }
  void setMarkerVisible(int index, bool on);
  float getMarkerPosition(int index) const { return markers_[index].position; }
  // Moves every free marker at or after `from` by delta, reporting each.
  void shiftMarkers(float from, float delta);

  void setRange(int index, float start, float end);
  std::pair<float, float> getRange(int index) const;
  void showRange(int index, bool on);
  // The edge markers take the range's visible and draggable bits.
  void setRangeFlags(int index, std::uint32_t flags);
  bool isRangeVisible(int index) const { return (ranges_[index].flags & RANGE_VISIBLE) != 0; }
  void selectAll();
  void deselectAll();

  // --- Input from the window -----------------------------------------------
  // Returns whether a drag started (the window then captures the mouse).
  bool press(int x, int y, InputModifiers modifiers);
  void motion(int x);
  // Ends the drag; returns whether one was active.
  bool release();
  void wheel(int rotation, int delta, int x, InputModifiers modifiers);
  // Returns false (and changes nothing) for a zero dimension.
  bool resize(int width, int height);

  // --- Hit tests -------------------------------------------------------------
  bool markerHit(int index, int x, int y) const;
  bool rangeHit(int index, int x) const;
  // Cyclic searches that start after the last hit, so that repeated presses
  // on stacked markers or ranges take each in turn; -1 when nothing is hit.
  int nextHitMarker(int x, int y);
  int nextHitRange(int x);

  // --- State -------------------------------------------------------------------
  const std::int16_t* samples() const { return samples_; }
  std::uint64_t sampleCount() const { return sampleCount_; }
  // Counts setData calls, so that summaries of the run know when to rebuild.
  std::uint64_t dataGeneration() const { return dataGeneration_; }
  float zoom() const { return zoom_; }
  float offset() const { return offset_; }
  // The largest offset that keeps the view inside the run, 0 when it is shorter.
  float maxOffset() const;
  int width() const { return width_; }
  int height() const { return height_; }
  float handleWidth() const { return handleWidth_; }
  float handleHeight() const { return handleHeight_; }
  float snapUnit() const { return snapUnit_; }
  float stripeWidth() const { return stripeWidth_; }
  float limit() const { return limit_; }
  Rgba background() const { return background_; }
  unsigned options() const { return options_; }
  const DisplayMarker& marker(int index) const { return markers_[index]; }
  DisplayMarker& marker(int index) { return markers_[index]; }
  const DisplayRange& range(int index) const { return ranges_[index]; }
  DisplayRange& range(int index) { return ranges_[index]; }
  DragKind dragKind() const { return drag_; }
  int dragIndex() const { return dragIndex_; }

  // Sample position under pixel column x, and back.
  float positionAt(float x) const { return x * zoom_ + offset_; }
  float pixelOf(float position) const { return (position - offset_) / zoom_; }
  // Normalised device x (-1 left edge, +1 right edge) of a sample position.
  float deviceX(float position) const { return -1.0f + pixelOf(position) * 2.0f / static_cast<float>(width_); }

 private:
  void clampZoom();
  void clampOffset();
  void send(DisplayNotice::Kind kind, int index);
  void sendScroll() { send(DisplayNotice::SCROLL, 0); }
  float snapped(float position) const;
  float clampToRun(float position) const;

  const std::int16_t* samples_ = nullptr;
  std::uint64_t sampleCount_ = 0;
  std::uint64_t dataGeneration_ = 0;
  float zoom_ = 1.0f;
  float offset_ = 0;
  int width_ = 0;
  int height_ = 0;
  float handleWidth_ = 0.1f;
  float handleHeight_ = 0.1f;
  std::array<DisplayMarker, kMarkerCount> markers_;
  std::array<DisplayRange, kRangeCount> ranges_;
  float snapUnit_ = 1.0f;
  float stripeWidth_ = 0;
  float limit_ = 0;
  Rgba background_{0, 0, 0, 1};
  unsigned options_ = 0;

  DragKind drag_ = DRAG_NONE;
  int dragIndex_ = -1;  // marker or range being dragged
  int lastMarkerHit_ = -1;
  int lastRangeHit_ = -1;
  float grabOffset_ = 0;  // samples between the pointer and what it holds
  bool firstMotion_ = false;
};
