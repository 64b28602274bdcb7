/*
 * Keeps a view onto a run of samples and turns mouse input into changes of that view, of markers
 * and of ranges. Pixel x stands for sample x * zoom + offset; where both values are clamped the
 * zoom goes first, because the largest offset depends on it. A press decides what is held, motion
 * moves it and release lets go, with drag_, dragIndex_ and grabOffset_ carrying the state in
 * between. The edges of ranges are markers too, stored behind the free ones. Input reports its
 * changes through notify, while setData, setMarker and setRange stay silent.
 */
#include "core/view/WaveDisplayModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kWheelPanPixels = 25;    // pixels per wheel notch with Ctrl
constexpr float kWheelZoomPerNotch = 2;  // one notch zooms by a factor of 1 + 2
constexpr float kMarkerGrabPixels = 2;   // half-width of a marker line's grab zone
constexpr std::uint32_t kRangeEdgeBits = RANGE_VISIBLE | RANGE_DRAGGABLE;
constexpr Rgba kSelectionEdgeColour{0.65f, 0.52f, 0.0f, 1.0f};

// When the bounds cross (a run too short to fill the window even at the
// finest zoom), the lower bound holds: at most 16 pixels per sample, and the
// run starts at the left edge instead of flipping between two offsets.
float clampLowerFirst(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

WaveDisplayModel::WaveDisplayModel() {
  for (int i = 0; i < kMarkerCount; ++i) markers_[i].label = i;
  // Range i borrows markers 1040 + 2i and 1041 + 2i as its edges, so the selection uses 1040 and
  // 1041. The ranges hold plain pointers into markers_, which is why the array must stay where it
  // is.
  for (int i = 0; i < kRangeCount; ++i) {
    DisplayRange& r = ranges_[i];
    r.start = &markers_[kFreeMarkerCount + 2 * i];
    r.end = &markers_[kFreeMarkerCount + 2 * i + 1];
    r.start->flags = MARKER_HANDLE_RIGHT | MARKER_SMALL;
    r.end->flags = MARKER_HANDLE_LEFT | MARKER_SMALL;
  }
  ranges_[0].start->colour = kSelectionEdgeColour;
  ranges_[0].end->colour = kSelectionEdgeColour;
}

void WaveDisplayModel::send(DisplayNotice::Kind kind, int index) {
  if (notify) notify(DisplayNotice{kind, index});
}

// --- View ---------------------------------------------------------------------

void WaveDisplayModel::clampZoom() {
  const float count = static_cast<float>(sampleCount_);
  // The coarsest zoom fits the whole run: 44100 samples in 441 pixels allow at most 100 samples
  // per pixel. Without a width there is no upper bound yet. With 8 samples in 800 pixels the bound
  // would be 0.01, below kMinZoom, and 1/16 wins.
  const float wholeRun = width_ > 0 ? count / static_cast<float>(width_) : std::numeric_limits<float>::infinity();
  zoom_ = clampLowerFirst(zoom_, kMinZoom, wholeRun);
}

void WaveDisplayModel::clampOffset() {
  // With 1000 samples, 100 pixels and zoom 4 the view spans 400 samples, so the offset stays
  // within 0 to 600.
  offset_ = clampLowerFirst(offset_, 0.0f, static_cast<float>(sampleCount_) - static_cast<float>(width_) * zoom_);
}

float WaveDisplayModel::maxOffset() const {
  return std::max(0.0f, static_cast<float>(sampleCount_) - static_cast<float>(width_) * zoom_);
}

void WaveDisplayModel::setData(const std::int16_t* samples, std::uint64_t count) {
  // A null pointer or a zero count clears both fields, so samples_ is null exactly when
  // sampleCount_ is 0.
  samples_ = count != 0 ? samples : nullptr;
  sampleCount_ = samples != nullptr ? count : 0;
  ++dataGeneration_;
  clampZoom();
  clampOffset();
}

void WaveDisplayModel::resetView() {
  offset_ = 0;
  // Before the first size event the width counts as one pixel: the zoom is
  // then too coarse and the first size event's clamp fits the run to the
  // window. An empty run keeps a zoom that positions can be divided by.
  if (sampleCount_ == 0) {
    zoom_ = 1.0f;
  } else {
    zoom_ = static_cast<float>(sampleCount_) / static_cast<float>(std::max(width_, 1));
  }
}

void WaveDisplayModel::setOffset(float position) {
  offset_ = position;
  clampOffset();
}

void WaveDisplayModel::setView(float zoom, float offset) {
  zoom_ = zoom;
  offset_ = offset;
  clampZoom();
  clampOffset();
}

bool WaveDisplayModel::resize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  // Handle sizes are in device units, where the window spans 2: 20 pixels of 800 become 0.05. They
  // change with the window, not with the zoom.
  handleWidth_ = 2 * kHandlePixels / static_cast<float>(width);
  handleHeight_ = 2 * kHandlePixels / static_cast<float>(height);
  clampZoom();
  clampOffset();
  sendScroll();
  return true;
}

void WaveDisplayModel::wheel(int rotation, int delta, int x, InputModifiers modifiers) {
  if (delta == 0) return;
  const float r = static_cast<float>(rotation) / static_cast<float>(delta) * static_cast<float>(stepFactor(modifiers));
  if (modifiers.ctrl) {
    // Panning is scaled by the zoom so that a notch moves the picture by the same number of
    // pixels: at zoom 4 and r = 1 the offset drops by 100 samples.
    offset_ -= zoom_ * kWheelPanPixels * r;
  } else {
    const float a = kWheelZoomPerNotch * r;
    const float old = zoom_;
    // The two branches are inverses, so a notch back undoes a notch forward: with a = 2 zoom 12
    // becomes 4, and with a = -2 zoom 4 becomes 12 again.
    zoom_ = a > 0 ? zoom_ / (a + 1) : zoom_ * (1 - a);
    clampZoom();
    // Keep the sample under the pointer where it is.
    offset_ -= (zoom_ - old) * static_cast<float>(x);
  }
  // Near the ends of the run this clamp takes precedence over keeping the sample under the
  // pointer.
  clampOffset();
  sendScroll();
  send(DisplayNotice::REPAINT, 0);
}

// --- Markers and ranges ----------------------------------------------------------

void WaveDisplayModel::setMarker(int index, float position, int label) {
  markers_[index].position = position;
  markers_[index].label = label;
}

void WaveDisplayModel::setMarkerVisible(int index, bool on) {
  if (on) {
    markers_[index].flags |= MARKER_VISIBLE;
  } else {
    markers_[index].flags &= ~MARKER_VISIBLE;
  }
}

void WaveDisplayModel::shiftMarkers(float from, float delta) {
  for (int i = 0; i < kFreeMarkerCount; ++i) {
    // A marker exactly at `from` moves as well. Hidden markers move too, range edges do not, and
    // the result is not clamped to the run.
    if (markers_[i].position >= from) {
      markers_[i].position += delta;
      send(DisplayNotice::MARKER, i);
    }
  }
}

void WaveDisplayModel::setRange(int index, float start, float end) {
  // The bounds are stored as given; an end before the start is valid and stands for a selection
  // dragged leftwards.
  ranges_[index].start->position = start;
  ranges_[index].end->position = end;
}

std::pair<float, float> WaveDisplayModel::getRange(int index) const {
  return {ranges_[index].start->position, ranges_[index].end->position};
}

void WaveDisplayModel::showRange(int index, bool on) {
  DisplayRange& r = ranges_[index];
  if (on) {
    r.flags |= RANGE_VISIBLE;
  } else {
    r.flags &= ~RANGE_VISIBLE;
  }
  setMarkerVisible(static_cast<int>(r.start - markers_.data()), on);
  setMarkerVisible(static_cast<int>(r.end - markers_.data()), on);
}

void WaveDisplayModel::setRangeFlags(int index, std::uint32_t flags) {
  DisplayRange& r = ranges_[index];
  r.flags = flags;
  // The edges keep their handle and size bits. The two range bits are copied untranslated, so they
  // must have the same values as the marker bits for visible and draggable.
  for (DisplayMarker* edge : {r.start, r.end}) edge->flags = (edge->flags & ~kRangeEdgeBits) | (flags & kRangeEdgeBits);
}

void WaveDisplayModel::selectAll() {
  markers_[0].position = 0;
  setRange(0, 0, static_cast<float>(sampleCount_));
  setRangeFlags(0, ranges_[0].flags | RANGE_VISIBLE);
  send(DisplayNotice::REPAINT, 0);
}

void WaveDisplayModel::deselectAll() {
  // The positions stay behind, so visibility, not length, tells whether there is a selection.
  setRangeFlags(0, ranges_[0].flags & ~RANGE_VISIBLE);
  send(DisplayNotice::REPAINT, 0);
}

// --- Hit tests -----------------------------------------------------------------

bool WaveDisplayModel::markerHit(int index, int x, int y) const {
  const DisplayMarker& m = markers_[index];
  const float d = static_cast<float>(x) - pixelOf(m.position);
  if (std::abs(d) <= kMarkerGrabPixels) return true;
  // The grab zone of a handle is twice the drawn handle.
  const float h = (m.flags & MARKER_SMALL) ? kHandlePixels : 2 * kHandlePixels;
  // Handles hang from the top edge. Further down than h, only the line itself can be grabbed, up
  // to 2 pixels to either side.
  if (static_cast<float>(y) > h) return false;
  return ((m.flags & MARKER_HANDLE_RIGHT) && d >= 0 && d <= h) || ((m.flags & MARKER_HANDLE_LEFT) && d >= -h && d <= 0);
}

bool WaveDisplayModel::rangeHit(int index, int x) const {
  const float a = pixelOf(ranges_[index].start->position);
  const float b = pixelOf(ranges_[index].end->position);
  const float px = static_cast<float>(x);
  return px >= std::min(a, b) && px <= std::max(a, b);
}

int WaveDisplayModel::nextHitMarker(int x, int y) {
  for (int k = 1; k <= kMarkerCount; ++k) {
    // The last hit is tried last: after marker 3 the search runs from 4 to 1071 and then from 0 to
    // 3. A miss leaves the starting point unchanged.
    const int i = (lastMarkerHit_ + k) % kMarkerCount;
    if (markerHit(i, x, y)) return lastMarkerHit_ = i;
  }
  return -1;
}

int WaveDisplayModel::nextHitRange(int x) {
  for (int k = 1; k <= kRangeCount; ++k) {
    const int i = (lastRangeHit_ + k) % kRangeCount;
    if (rangeHit(i, x)) return lastRangeHit_ = i;
  }
  return -1;
}

// --- Press, motion, release --------------------------------------------------------

float WaveDisplayModel::snapped(float position) const { return std::floor(position / snapUnit_) * snapUnit_; }

float WaveDisplayModel::clampToRun(float position) const {
  // The position just past the last sample is allowed, so that a selection can end behind it.
  return std::clamp(position, 0.0f, static_cast<float>(sampleCount_));
}

bool WaveDisplayModel::press(int x, int y, InputModifiers modifiers) {
  const float at = positionAt(static_cast<float>(x));
  drag_ = DRAG_NONE;
  // Markers that cannot be dragged are passed over. The count ends the search, since a fixed
  // marker alone under the pointer would be found again each time.
  for (int tries = 0; tries < kFreeMarkerCount; ++tries) {
    const int i = nextHitMarker(x, y);
    if (i < 0) break;
    if (markers_[i].flags & MARKER_DRAGGABLE) {
      drag_ = DRAG_MARKER;
      dragIndex_ = i;
      // Remembering the distance keeps the marker from jumping: grabbed at 1010 while standing at
      // 1000, it goes to 1490 when the pointer reaches 1500.
      grabOffset_ = at - markers_[i].position;
      break;
    }
  }
  if (drag_ == DRAG_NONE && modifiers.alt) {
    for (int tries = 0; tries < kRangeCount; ++tries) {
      const int i = nextHitRange(x);
      if (i < 0) break;
      if (ranges_[i].flags & RANGE_DRAGGABLE) {
        drag_ = DRAG_RANGE;
        dragIndex_ = i;
        grabOffset_ = at - ranges_[i].start->position;
        break;
      }
    }
  }
  if (drag_ == DRAG_NONE && (options_ & kOptionPressSelects)) {
    // The cursor goes to the start of the snap cell under the pointer.
    float p = std::min(std::trunc(at), static_cast<float>(sampleCount_));
    // Snapping goes down: with a unit of 256, 700 becomes 512. The outer trunc matters for a
    // fractional unit: with 100.5, 150 snaps to 100.5 and ends at 100.
    p = std::trunc(snapped(p));
    drag_ = DRAG_SELECT;
    dragIndex_ = 0;
    setMarker(0, p, 0);
    markers_[0].flags |= MARKER_VISIBLE;
    setRange(0, p, p);
    // A click without motion thus leaves an empty, hidden selection at the cursor.
    showRange(0, false);
    send(DisplayNotice::RANGE, 0);
    send(DisplayNotice::MARKER, 0);
  }
  firstMotion_ = true;
  send(DisplayNotice::REPAINT, 0);
  return drag_ != DRAG_NONE;
}

void WaveDisplayModel::motion(int x) {
  const float at = positionAt(static_cast<float>(x));
  switch (drag_) {
    case DRAG_SELECT: {
      const float q = snapped(clampToRun(at));
      setMarker(0, q, 0);
      send(DisplayNotice::MARKER, 0);
      if (options_ & kOptionDragSelects) {
        // The selection opens where the pointer first moved to.
        if (firstMotion_) {
          setRange(0, q, q);
        } else {
          // From the second motion on the start stays put and just the end follows, so moving left
          // of the start leaves the end below it.
          setRangeFlags(0, ranges_[0].flags | RANGE_VISIBLE | RANGE_DRAGGABLE);
          ranges_[0].end->position = q;
        }
        send(DisplayNotice::RANGE, 0);
      }
      break;
    }
    case DRAG_MARKER:
      markers_[dragIndex_].position = clampToRun(at - grabOffset_);
      send(DisplayNotice::MARKER, dragIndex_);
      break;
    case DRAG_RANGE: {
      DisplayRange& r = ranges_[dragIndex_];
      // The length is carried over in whole snap cells: with a unit of 256, a range from 512 to
      // 1100 counts 2 cells and becomes 512 long.
      const float cells = std::floor((r.end->position - r.start->position) / snapUnit_);
      r.start->position = snapped(clampToRun(at - grabOffset_));
      r.end->position = clampToRun(r.start->position + cells * snapUnit_);
      if (dragIndex_ == 0) {
        // The cursor goes with the end of the selection, as it does while one is being dragged
        // open.
        setMarker(0, r.end->position, 0);
        send(DisplayNotice::MARKER, 0);
      }
      send(DisplayNotice::RANGE, dragIndex_);
      break;
    }
    case DRAG_NONE:
      break;
  }
  firstMotion_ = false;
  if (drag_ != DRAG_NONE) send(DisplayNotice::REPAINT, 0);
}

bool WaveDisplayModel::release() {
  const bool wasDragging = drag_ != DRAG_NONE;
  drag_ = DRAG_NONE;
  firstMotion_ = false;
  return wasDragging;
}
