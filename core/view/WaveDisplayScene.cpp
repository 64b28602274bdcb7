/*
 * Translates the state of a wave display into a flat list of coloured primitives in device
 * coordinates, -1 to 1 on both axes. build starts from empty lists and adds the layers from back
 * to front: limit, stripes, wave, ranges, markers, gloss. begin opens a primitive and vertex
 * extends the one opened last, so a primitive must be finished before the next begins. From one
 * sample per pixel upwards the wave is drawn from column minima and maxima, below that sample by
 * sample. The column summary is kept between builds and reloaded when the model's data generation
 * changes.
 */
#include "core/view/WaveDisplayScene.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Seven-segment glyphs for the marker labels.
enum Segment : unsigned {
  TOP = 1u << 0,
  UPPER_RIGHT = 1u << 1,
  LOWER_RIGHT = 1u << 2,
  BOTTOM = 1u << 3,
  LOWER_LEFT = 1u << 4,
  UPPER_LEFT = 1u << 5,
  MIDDLE = 1u << 6,
};

// The label is the index, and each entry is the set of strokes that addGlyph draws for it.
constexpr std::array<unsigned, 11> kGlyphs = {
    TOP | UPPER_RIGHT | LOWER_RIGHT | BOTTOM | LOWER_LEFT | UPPER_LEFT,           // 0
    UPPER_RIGHT | LOWER_RIGHT,                                                    // 1
    TOP | UPPER_RIGHT | MIDDLE | LOWER_LEFT | BOTTOM,                             // 2
    TOP | UPPER_RIGHT | MIDDLE | LOWER_RIGHT | BOTTOM,                            // 3
    UPPER_LEFT | MIDDLE | UPPER_RIGHT | LOWER_RIGHT,                              // 4
    TOP | UPPER_LEFT | MIDDLE | LOWER_RIGHT | BOTTOM,                             // 5
    TOP | UPPER_LEFT | MIDDLE | LOWER_LEFT | LOWER_RIGHT | BOTTOM,                // 6
    TOP | UPPER_RIGHT | LOWER_RIGHT,                                              // 7
    TOP | UPPER_RIGHT | LOWER_RIGHT | BOTTOM | LOWER_LEFT | UPPER_LEFT | MIDDLE,  // 8
    TOP | UPPER_RIGHT | LOWER_RIGHT | BOTTOM | UPPER_LEFT | MIDDLE,               // 9
    MIDDLE | LOWER_RIGHT | BOTTOM | LOWER_LEFT,                                   // 10: a small "o"
};

// That is twice the drawn handle of 20 pixels, so a line just outside the window can still show
// its handle.
constexpr float kMarkerMarginPixels = 40;  // markers this far outside the view are still drawn
constexpr float kMarkerLineWidth = 1;
constexpr float kLabelLineWidth = 1.5f;
constexpr float kEnvelopeOutlineWidth = 0.75f;
constexpr float kWaveLineWidth = 1;
constexpr float kPointSize = 5;
constexpr float kPointsFromZoom = 0.125f;  // 8 or more pixels per sample
constexpr float kThickPixels = 2;          // envelope columns at least this tall are filled

constexpr Rgba kGlossDark{0.1f, 0.1f, 0.1f, 0.15f};
constexpr Rgba kGlossLight{0.9f, 0.9f, 0.9f, 0.15f};
constexpr float kTopGlossBottom = 0.6f;
constexpr Rgba kFloorLight{0.9f, 0.9f, 0.9f, 0.08f};
constexpr Rgba kFloorDark{0.1f, 0.1f, 0.1f, 0.08f};
constexpr float kFloorGlossTop = -0.85f;

}  // namespace

void WaveDisplayScene::begin(ScenePrimitiveKind kind, ScenePart part, float size, int index) {
  // A primitive refers to its vertices by first index and count, not by pointer, so vertices_ may
  // grow and move while the scene is built.
  primitives_.push_back(ScenePrimitive{kind, part, index, size, vertices_.size(), 0});
}

void WaveDisplayScene::vertex(float x, float y, Rgba colour) {
  vertices_.push_back(SceneVertex{x, y, colour});
  // This needs an open primitive: begin must have been called since the lists were cleared.
  ++primitives_.back().count;
}

void WaveDisplayScene::rect(ScenePart part, int index, float x0, float y0, float x1, float y1, Rgba colour) {
  // Two vertices at y0 followed by two at y1 give the zigzag order that a strip of two triangles
  // needs.
  begin(ScenePrimitiveKind::TRIANGLE_STRIP, part, 0, index);
  vertex(x0, y0, colour);
  vertex(x1, y0, colour);
  vertex(x0, y1, colour);
  vertex(x1, y1, colour);
}

void WaveDisplayScene::build(const WaveDisplayModel& m) {
  vertices_.clear();
  primitives_.clear();
  background_ = m.background();
  // Later steps divide by width, height and zoom. The negated test also turns away a zoom that is
  // not a number. The lists are already empty here, so what remains is the background alone.
  if (m.width() <= 0 || m.height() <= 0 || !(m.zoom() > 0)) return;
  if (m.limit() != 0) addLimit(m);
  if (m.stripeWidth() > 0) addStripes(m);
  if (m.samples() != nullptr) {
    if (m.zoom() >= 1) {
      addEnvelope(m);
    } else {
      addSampleLine(m);
    }
  }
  addRanges(m);
  // Range edges are among these markers, so they are drawn on top of the range areas. Where
  // markers overlap, the higher index covers the lower.
  for (int i = 0; i < WaveDisplayModel::kMarkerCount; ++i) {
    if (m.marker(i).flags & MARKER_VISIBLE) addMarker(m, i);
  }
  addGloss();
}

void WaveDisplayScene::addLimit(const WaveDisplayModel& m) {
  const float x = m.deviceX(m.limit());
  // The shading runs from the limit to the right edge. A limit left of the view shades the whole
  // window, one beyond the right edge nothing.
  if (x <= 1) rect(ScenePart::LIMIT, 0, std::max(x, -1.0f), -1, 1, 1, kLimitColour);
}

void WaveDisplayScene::addStripes(const WaveDisplayModel& m) {
  // Stripes cover samples [2k w, (2k + 1) w): with the wave length as w every
  // even-numbered wave is shaded.
  const float w = m.stripeWidth();
  // Device units per sample: 800 pixels at zoom 2 show 1600 samples, which gives 2 / 1600 =
  // 0.00125.
  const float perSample = 2.0f / (static_cast<float>(m.width()) * m.zoom());
  const float period = 2 * w * perSample;
  // The walk starts at the stripe pair containing the left edge, at or before it. At that scale,
  // with w = 1000 and offset 2500, it starts at sample 2000, x = -1.625, and 2 stripes of period
  // 2.5 reach the right edge.
  const float x0 = -1 - std::fmod(m.offset(), 2 * w) * perSample;
  // Counted rather than accumulated, so that rounding cannot stall the walk.
  const auto count = static_cast<long>(std::ceil((1 - x0) / period));
  for (long k = 0; k < count; ++k) {
    const float x = x0 + static_cast<float>(k) * period;
    rect(ScenePart::STRIPE, 0, x, -1, x + w * perSample, 1, kStripeColour);
  }
}

void WaveDisplayScene::addEnvelope(const WaveDisplayModel& m) {
  // Samples edited in place keep their address, so the generation is compared instead of the
  // pointer. It is the only thing compared, and each model counts its own, so a scene must stay
  // with one model.
  if (envelopeGeneration_ != m.dataGeneration()) {
    envelope_.setData(m.samples(), m.sampleCount());
    envelopeGeneration_ = m.dataGeneration();
  }
  envelope_.reduce(m.offset(), m.zoom(), m.width());
  const float* lo = envelope_.columnMin();
  const float* hi = envelope_.columnMax();
  const int n = envelope_.columns();
  // 2 pixels in device units: 0.01 in a window 400 pixels high.
  const float thick = 2 * kThickPixels / static_cast<float>(m.height());
  auto isThick = [&](int i) { return hi[i] - lo[i] >= thick; };
  // Columns are grouped into runs of equal thickness. If 0 to 4 are thin and 5 to 9 thick, the
  // pieces drawn are 0 to 4 and 4 to 9.
  for (int start = 0; start < n;) {
    const bool runThick = isThick(start);
    int last = start;
    while (last + 1 < n && isThick(last + 1) == runThick) ++last;
    // Every run after the first begins at the last column of the run before
    // it, so the pieces join.
    addEnvelopeRun(m, start == 0 ? 0 : start - 1, last, runThick);
    // The scan goes on after the run, not at the shared column, so it advances by at least one
    // column each time.
    start = last + 1;
  }
}

void WaveDisplayScene::addEnvelopeRun(const WaveDisplayModel& m, int first, int last, bool thick) {
  const float* lo = envelope_.columnMin();
  const float* hi = envelope_.columnMax();
  const float perColumn = 2.0f / static_cast<float>(m.width());
  auto x = [&](int i) { return -1 + static_cast<float>(i) * perColumn; };
  if (thick) {
    begin(ScenePrimitiveKind::TRIANGLE_STRIP, ScenePart::ENVELOPE_FILL, 0);
    for (int i = first; i <= last; ++i) {
      vertex(x(i), lo[i], kFillColour);
      vertex(x(i), hi[i], kFillColour);
    }
    begin(ScenePrimitiveKind::LINE_STRIP, ScenePart::ENVELOPE_OUTLINE, kEnvelopeOutlineWidth);
    for (int i = first; i <= last; ++i) vertex(x(i), hi[i], kLineColour);
    // The way back along the minima continues the same strip, which closes the outline at the
    // right end and leaves it open at the left.
    for (int i = last; i >= first; --i) vertex(x(i), lo[i], kLineColour);
  } else {
    begin(ScenePrimitiveKind::LINE_STRIP, ScenePart::ENVELOPE_LINE, kWaveLineWidth);
    // Minimum and maximum are less than 2 pixels apart here, so the maximum alone stands for both.
    for (int i = first; i <= last; ++i) vertex(x(i), hi[i], kLineColour);
  }
}

void WaveDisplayScene::addSampleLine(const WaveDisplayModel& m) {
  const float span = static_cast<float>(m.width()) * m.zoom();
  // Drawing starts one sample before the view so that the line enters from the left edge. The
  // maximum with 0 is needed before the conversion, as a negative value has no unsigned
  // equivalent.
  const auto first = static_cast<std::uint64_t>(std::max(0.0f, std::floor(m.offset()) - 1));
  // With offset 10.5 and a span of 50 the first sample is 9 and n is 53, so samples 9 to 61 are
  // drawn and the line crosses the right edge at 60.5.
  const std::uint64_t n = static_cast<std::uint64_t>(span) + 2 + (m.offset() > 0 ? 1 : 0);
  const std::uint64_t end = std::min(first + n, m.sampleCount());
  if (first >= end) return;
  auto x = [&](std::uint64_t k) { return -1 + (static_cast<float>(k) - m.offset()) * 2 / span; };
  const std::int16_t* s = m.samples();
  begin(ScenePrimitiveKind::LINE_STRIP, ScenePart::WAVE_LINE, kWaveLineWidth);
  for (std::uint64_t k = first; k < end; ++k) vertex(x(k), s[k] * ColumnEnvelope::kSampleScale, kLineColour);
  if (m.zoom() <= kPointsFromZoom) {
    begin(ScenePrimitiveKind::POINTS, ScenePart::WAVE_POINTS, kPointSize);
    for (std::uint64_t k = first; k < end; ++k) vertex(x(k), s[k] * ColumnEnvelope::kSampleScale, kLineColour);
  }
}

void WaveDisplayScene::addRanges(const WaveDisplayModel& m) {
  const float viewStart = m.offset();
  const float viewEnd = m.offset() + static_cast<float>(m.width()) * m.zoom();
  for (int i = 0; i < WaveDisplayModel::kRangeCount; ++i) {
    const DisplayRange& r = m.range(i);
    if (!(r.flags & RANGE_VISIBLE)) continue;
    // A range may run backwards, so its bounds are ordered before they are clipped to the view.
    const float lo = std::min(r.start->position, r.end->position);
    const float hi = std::max(r.start->position, r.end->position);
    if (hi < viewStart || lo >= viewEnd) continue;
    rect(ScenePart::RANGE, i, m.deviceX(std::max(lo, viewStart)), -1, m.deviceX(std::min(hi, viewEnd)), 1, r.colour);
  }
}

void WaveDisplayScene::addMarker(const WaveDisplayModel& m, int index) {
  const DisplayMarker& mk = m.marker(index);
  const float px = m.pixelOf(mk.position);
  const bool band = (mk.flags & MARKER_BAND) != 0;
  // A band is one snap cell wide: a unit of 256 at zoom 4 gives 64 pixels.
  const float bandPixels = band ? m.snapUnit() / m.zoom() : 0;
  // A band extends to the right of its position, so the left margin grows by its width: one of 64
  // pixels is dropped only below -104.
  if (px > static_cast<float>(m.width()) + kMarkerMarginPixels || px < -(kMarkerMarginPixels + bandPixels)) return;

  const float x = m.deviceX(mk.position);
  // While a selection is open the cursor shrinks to a line, so that the
  // selection's own edges stay readable.
  const auto [selStart, selEnd] = m.getRange(0);
  // An open selection whose two ends coincide does not count, so the cursor keeps its band there.
  const bool cursorAsLine = index == 0 && m.isRangeVisible(0) && selStart != selEnd;
  if (band && !cursorAsLine) {
    rect(ScenePart::MARKER_BODY, index, x, -1, x + bandPixels * 2 / static_cast<float>(m.width()), 1, mk.colour);
  } else {
    begin(ScenePrimitiveKind::LINES, ScenePart::MARKER_BODY, kMarkerLineWidth, index);
    vertex(x, -1, mk.colour);
    vertex(x, 1, mk.colour);
  }

  const bool left = (mk.flags & MARKER_HANDLE_LEFT) != 0;
  if (left || (mk.flags & MARKER_HANDLE_RIGHT)) {
    const float scale = (mk.flags & MARKER_SMALL) ? 0.5f : 1.0f;
    const float w = m.handleWidth() * scale;
    const float h = m.handleHeight() * scale;
    // The handle touches the line with one side and the top edge with its upper side. If both
    // handle flags are set, the left one is drawn.
    rect(ScenePart::MARKER_HANDLE, index, left ? x - w : x, 1 - h, left ? x : x + w, 1, mk.colour);
  }
  // Labels beyond the glyph table (a new marker's label is its own index)
  // draw nothing.
  if ((mk.flags & MARKER_LABEL) && mk.label >= 0 && mk.label < static_cast<int>(kGlyphs.size())) {
    const float hw = m.handleWidth();
    const float hh = m.handleHeight();
    // The glyph is centred in a full-size handle: 0.3 of the width is free on either side and 0.22
    // of the height above and below. A small handle does not shrink it.
    addGlyph(index, mk.label, x + 0.3f * hw - (left ? hw : 0), 1 - 0.78f * hh, 0.4f * hw, 0.56f * hh);
  }
}

void WaveDisplayScene::addGlyph(int index, int label, float left, float bottom, float width, float height) {
  // The label must lie within the table; addMarker checks this before calling.
  const unsigned segments = kGlyphs[static_cast<std::size_t>(label)];
  const float right = left + width;
  const float top = bottom + height;
  const float middle = bottom + height / 2;
  struct Stroke {
    Segment segment;
    float x0, y0, x1, y1;
  };
  const Stroke strokes[] = {
      {TOP, left, top, right, top},
      {UPPER_RIGHT, right, middle, right, top},
      {LOWER_RIGHT, right, bottom, right, middle},
      {BOTTOM, left, bottom, right, bottom},
      {LOWER_LEFT, left, bottom, left, middle},
      {UPPER_LEFT, left, middle, left, top},
      {MIDDLE, left, middle, right, middle},
  };
  // Strokes are separate lines of two vertices each, so label 1 takes 4 vertices and label 10
  // takes 8.
  begin(ScenePrimitiveKind::LINES, ScenePart::LABEL_GLYPH, kLabelLineWidth, index);
  for (const Stroke& s : strokes) {
    if (!(segments & s.segment)) continue;
    vertex(s.x0, s.y0, kLabelColour);
    vertex(s.x1, s.y1, kLabelColour);
  }
}

void WaveDisplayScene::addGloss() {
  // The gloss covers everything else, so its colours are nearly transparent. In a window 400
  // pixels high the upper band takes the top 80 pixels and the lower one the bottom 30.
  begin(ScenePrimitiveKind::TRIANGLE_STRIP, ScenePart::GLOSS, 0);
  vertex(-1, 1, kGlossDark);
  vertex(1, 1, kGlossDark);
  vertex(-1, kTopGlossBottom, kGlossLight);
  vertex(1, kTopGlossBottom, kGlossLight);
  begin(ScenePrimitiveKind::TRIANGLE_STRIP, ScenePart::GLOSS, 0);
  vertex(-1, kFloorGlossTop, kFloorLight);
  vertex(1, kFloorGlossTop, kFloorLight);
  vertex(-1, -1, kFloorDark);
  vertex(1, -1, kFloorDark);
}
