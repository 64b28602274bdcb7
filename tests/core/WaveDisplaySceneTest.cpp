/*
 * Checks the list of primitives and vertices that a wave display model is turned into, without
 * drawing anything. Most tests set up a small display, change zoom, offset, markers or ranges on
 * the model, then fetch the primitives of one part and compare vertex counts and positions.
 * Horizontal positions are device coordinates, with -1 at the left edge and 1 at the right, so one
 * pixel of the 1000-wide view is 0.002. The scene is a snapshot: model changes show only after the
 * next build, which the fetching helper runs on each call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/view/WaveDisplayScene.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 200;
constexpr int kWheelDelta = 120;

// A display kWidth pixels wide on `samples`, at one sample per pixel.
struct Display {
  explicit Display(const std::vector<std::int16_t>& samples) {
    model.setData(samples.data(), samples.size());
    model.resize(kWidth, kHeight);
  }
  // Rebuilds first, so a test can change the model and ask again without calling build itself. The
  // result keeps drawing order and points into the scene's own list, not at copies.
  std::vector<const ScenePrimitive*> parts(ScenePart part) {
    scene.build(model);
    std::vector<const ScenePrimitive*> found;
    for (const ScenePrimitive& p : scene.primitives()) {
      if (p.part == part) found.push_back(&p);
    }
    return found;
  }
  // The index counts from the primitive's own first vertex, because the primitives share one
  // vertex array.
  const SceneVertex& vertex(const ScenePrimitive* p, std::size_t i) const { return scene.vertices()[p->first + i]; }

  WaveDisplayModel model;
  WaveDisplayScene scene;
};

TEST(WaveDisplayScene, SampleLineStartsWhereAMarkerAtZeroIsDrawn) {
  std::vector<std::int16_t> samples(1000);
  // The largest value is 999 * 30 = 29970, which still fits 16 bits. Sample 0 is zero and sample 1
  // is 30, which gives the two heights checked below.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 30);
  struct Case {
    int rotation;  // wheel at x = 0 from one sample per pixel
    float offset;
    float zoom;
    bool points;
  } cases[] = {
      {kWheelDelta * 9 / 2, 0.5f, 0.1f, true},  // 10 pixels per sample
      {kWheelDelta * 2, 0.25f, 0.2f, false},    // 5 pixels per sample: no points
      {kWheelDelta * 2, 0, 0.2f, false},
  };
  for (const Case& c : cases) {
    // The wheel zooms relative to the current view, so each case needs a fresh display at one
    // sample per pixel.
    Display d(samples);
    // The cases fit two more pixels per sample for each wheel notch: 2 notches give 1 + 4 = 5, and
    // 4.5 notches give 1 + 9 = 10. Zoom is the inverse, in samples per pixel.
    d.model.wheel(c.rotation, kWheelDelta, 0, {});
    ASSERT_FLOAT_EQ(d.model.zoom(), c.zoom);
    // Set after the wheel, so that the view starts at exactly this offset whatever the zoom step
    // did to it.
    d.model.setOffset(c.offset);
    d.model.setMarkerFlags(0, MARKER_VISIBLE);
    const auto line = d.parts(ScenePart::WAVE_LINE);
    const auto marker = d.parts(ScenePart::MARKER_BODY);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(marker.size(), 1u);
    // Sample 0 lies left of the view when the offset is positive: half a sample at 10 pixels per
    // sample is 5 pixels, or 0.01, so x0 is -1.01.
    const float x0 = -1 - c.offset * 2 / (kWidth * c.zoom);
    EXPECT_FLOAT_EQ(d.vertex(line[0], 0).x, x0);
    EXPECT_FLOAT_EQ(d.vertex(marker[0], 0).x, x0) << "marker 0 and sample 0 coincide";
    EXPECT_EQ(d.vertex(line[0], 0).y, 0.0f);
    EXPECT_FLOAT_EQ(d.vertex(line[0], 1).y, 30 / 32767.0f);
    // Enough samples to reach the right edge, one more when the view starts
    // inside a sample.
    const std::size_t expected = static_cast<std::size_t>(kWidth * c.zoom) + 2 + (c.offset > 0 ? 1 : 0);
    // The three cases expect 100 + 2 + 1 = 103, 203 and 202 vertices.
    EXPECT_EQ(line[0]->count, expected);
    EXPECT_GE(d.vertex(line[0], line[0]->count - 1).x, 1.0f);
    EXPECT_EQ(d.parts(ScenePart::WAVE_POINTS).size(), c.points ? 1u : 0u);
  }
}

TEST(WaveDisplayScene, SampleLineStopsAtTheEndOfTheRun) {
  std::vector<std::int16_t> samples(2000, 1000);
  Display d(samples);
  d.model.wheel(kWheelDelta * 2, kWheelDelta, 0, {});  // zoom 0.2: 200 samples across
  d.model.setOffset(1800);                             // the last view
  const auto line = d.parts(ScenePart::WAVE_LINE);
  ASSERT_EQ(line.size(), 1u);
  // Samples 1799 to 1999 make 201 vertices, beginning one sample before the left edge. The line
  // ends with the data, although sample 1999 sits at pixel 995, short of the right edge.
  EXPECT_EQ(line[0]->count, 2000u - 1799u);
}

TEST(WaveDisplayScene, EnvelopeRunsJoinAtTheirBoundaries) {
  // A full-scale square wave of period 4 for the first half, a quiet ramp
  // for the second.
  std::vector<std::int16_t> samples(4000);
  // The pattern is two low samples, then two high ones, so any four neighbours contain both
  // extremes.
  for (std::size_t i = 0; i < 2000; ++i) samples[i] = (i / 2) % 2 ? 32767 : -32767;
  // The ramp climbs only 4 units per column, far less than a pixel of height, so it is drawn as a
  // thin line rather than a filled area.
  for (std::size_t i = 2000; i < 4000; ++i) samples[i] = static_cast<std::int16_t>(i - 2000);
  Display d(samples);
  d.model.resetView();  // 4 samples per pixel
  d.scene.build(d.model);
  std::vector<ScenePart> order;
  for (const ScenePrimitive& p : d.scene.primitives()) {
    if (p.part == ScenePart::ENVELOPE_FILL || p.part == ScenePart::ENVELOPE_OUTLINE ||
        p.part == ScenePart::ENVELOPE_LINE) {
      order.push_back(p.part);
    }
  }
  // Column 0 holds the first sample alone; from column 1 each column spans a
  // whole period of the square.
  EXPECT_EQ(order, (std::vector<ScenePart>{ScenePart::ENVELOPE_LINE, ScenePart::ENVELOPE_FILL,
                                           ScenePart::ENVELOPE_OUTLINE, ScenePart::ENVELOPE_LINE}));
  const auto fill = d.parts(ScenePart::ENVELOPE_FILL);
  const auto outline = d.parts(ScenePart::ENVELOPE_OUTLINE);
  const auto thin = d.parts(ScenePart::ENVELOPE_LINE);
  // Each run after the first begins at the last column of the run before it.
  EXPECT_EQ(fill[0]->count, 2u * 501);  // columns 0..500
  EXPECT_FLOAT_EQ(d.vertex(fill[0], 0).x, d.vertex(thin[0], 0).x);
  // The fill stores two vertices per column, lower then upper, so indices 2 and 3 are column 1,
  // the first to span a full period.
  EXPECT_FLOAT_EQ(d.vertex(fill[0], 2).y, -1.0f);
  EXPECT_FLOAT_EQ(d.vertex(fill[0], 3).y, 1.0f);
  EXPECT_EQ(outline[0]->count, 2u * 501);
  EXPECT_EQ(outline[0]->size, 0.75f);
  EXPECT_FLOAT_EQ(d.vertex(thin[1], 0).x, d.vertex(fill[0], fill[0]->count - 1).x);
  // A thin line has one vertex per column, hence 999 - 500 + 1 = 500. Column 500 is counted in
  // both runs, which leaves no gap between them.
  EXPECT_EQ(thin[1]->count, 500u);  // columns 500..999
  EXPECT_FLOAT_EQ(d.vertex(thin[1], thin[1]->count - 1).x, -1 + 2.0f * 999 / kWidth);
}

TEST(WaveDisplayScene, LabelGlyphs) {
  struct Case {
    std::uint32_t flags;
    int label;
    std::size_t segments;  // 0: no glyph drawn
  } cases[] = {
      {MARKER_VISIBLE | MARKER_HANDLE_RIGHT | MARKER_LABEL, 8, 7},
      {MARKER_VISIBLE | MARKER_HANDLE_RIGHT | MARKER_LABEL, 1, 2},
      {MARKER_VISIBLE | MARKER_HANDLE_LEFT | MARKER_LABEL, 10, 4},     // the small "o"
      {MARKER_VISIBLE | MARKER_HANDLE_RIGHT, 8, 0},                    // no label flag
      {MARKER_VISIBLE | MARKER_HANDLE_RIGHT | MARKER_LABEL, 1030, 0},  // beyond the glyphs
  };
  const std::vector<std::int16_t> samples(5000);
  for (const Case& c : cases) {
    Display d(samples);
    d.model.setMarker(1030, 500, c.label);
    d.model.setMarkerFlags(1030, c.flags);
    const auto glyphs = d.parts(ScenePart::LABEL_GLYPH);
    ASSERT_EQ(glyphs.size(), c.segments ? 1u : 0u) << "label " << c.label;
    if (c.segments == 0) continue;
    // Each segment is a separate line with two vertices, so the 8 with seven segments has 14 and
    // the 1 has 4.
    EXPECT_EQ(glyphs[0]->count, 2 * c.segments) << "label " << c.label;
    const float x = d.model.deviceX(500);
    const float hw = d.model.handleWidth();
    // The glyph is inset by 0.3 of the handle width and is at most 0.4 wide. A left handle lies on
    // the other side of the marker, which moves the whole box back by one width.
    const float left = x + 0.3f * hw - ((c.flags & MARKER_HANDLE_LEFT) ? hw : 0);
    for (std::size_t i = 0; i < glyphs[0]->count; ++i) {
      const SceneVertex& v = d.vertex(glyphs[0], i);
      EXPECT_GE(v.x, left - 1e-6f);
      EXPECT_LE(v.x, left + 0.4f * hw + 1e-6f);
      // Handles hang from the top edge at y = 1, so heights are subtracted from it. The 1e-6
      // absorbs float rounding.
      EXPECT_GE(v.y, 1 - 0.78f * d.model.handleHeight() - 1e-6f);
      if (c.label == 10) {
        EXPECT_LE(v.y, 1 - 0.5f * d.model.handleHeight() + 1e-6f) << "the small o sits in the lower half";
      }
    }
  }
}

TEST(WaveDisplayScene, CursorBandNarrowsToALineWhileASelectionIsOpen) {
  const std::vector<std::int16_t> samples(5000);
  Display d(samples);
  d.model.setSnap(64);
  d.model.setMarker(0, 128, 0);
  d.model.setMarkerFlags(0, MARKER_VISIBLE | MARKER_DRAGGABLE | MARKER_BAND);
  auto body = d.parts(ScenePart::MARKER_BODY);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0]->kind, ScenePrimitiveKind::TRIANGLE_STRIP);
  // The band is one snap step wide: 64 samples at one per pixel, or 0.128 in device units.
  EXPECT_FLOAT_EQ(d.vertex(body[0], 1).x - d.vertex(body[0], 0).x, 64 * 2.0f / kWidth);

  // Start equals end, so the range is visible but empty and must not narrow the cursor.
  d.model.setRange(0, 100, 100);
  d.model.showRange(0, true);
  EXPECT_EQ(d.parts(ScenePart::MARKER_BODY)[0]->kind, ScenePrimitiveKind::TRIANGLE_STRIP) << "empty selection";
  d.model.setRange(0, 400, 300);
  body = d.parts(ScenePart::MARKER_BODY);
  // The selection edges count as marker bodies too. The cursor comes first, which is why index 0
  // is inspected.
  ASSERT_EQ(body.size(), 3u) << "cursor and the two selection edges";
  EXPECT_EQ(body[0]->kind, ScenePrimitiveKind::LINES);

  // A range drawn right to left covers the same span.
  const auto range = d.parts(ScenePart::RANGE);
  ASSERT_EQ(range.size(), 1u);
  EXPECT_FLOAT_EQ(d.vertex(range[0], 0).x, d.model.deviceX(300));
  EXPECT_FLOAT_EQ(d.vertex(range[0], 1).x, d.model.deviceX(400));
}

TEST(WaveDisplayScene, RangesAreCutToTheViewAndSkippedOutsideIt) {
  const std::vector<std::int16_t> samples(5000);
  struct Case {
    float start, end;
    bool drawn;
    // The expected edges after cutting; they are ignored when nothing is drawn.
    float x0, x1;  // pixels
  } cases[] = {
      {-50, 200, true, 0, 200},
      {900, 1500, true, 900, 1000},
      {1000, 1200, false, 0, 0},
      {-30, -10, false, 0, 0},
  };
  for (const Case& c : cases) {
    Display d(samples);
    // With offset 0 and one sample per pixel, range positions equal pixels. The view ends at 1000,
    // so a range starting exactly there is skipped.
    d.model.setRange(2, c.start, c.end);
    d.model.setRangeFlags(2, RANGE_VISIBLE);
    const auto range = d.parts(ScenePart::RANGE);
    ASSERT_EQ(range.size(), c.drawn ? 1u : 0u) << c.start << ".." << c.end;
    if (!c.drawn) continue;
    EXPECT_FLOAT_EQ(d.vertex(range[0], 0).x, -1 + c.x0 * 2 / kWidth);
    EXPECT_FLOAT_EQ(d.vertex(range[0], 1).x, -1 + c.x1 * 2 / kWidth);
  }
}

TEST(WaveDisplayScene, StripesShadeEveryEvenWaveAndTheLimitShadesTheRest) {
  const std::vector<std::int16_t> samples(5000);
  Display d(samples);
  d.model.setStripeWidth(100);
  d.model.setOffset(150);  // the view starts half-way into wave 1
  auto stripes = d.parts(ScenePart::STRIPE);
  // The view covers samples 150 to 1150. Wave 10 starts at 1000 and is partly visible, while wave
  // 12 would start at 1200.
  ASSERT_EQ(stripes.size(), 6u);  // waves 0, 2, ..., 10; the first ends before the left edge
  EXPECT_FLOAT_EQ(d.vertex(stripes[0], 0).x, d.model.deviceX(0));
  EXPECT_FLOAT_EQ(d.vertex(stripes[1], 0).x, d.model.deviceX(200));
  EXPECT_FLOAT_EQ(d.vertex(stripes[1], 1).x, d.model.deviceX(300));

  // A limit at 650 is 500 pixels into the view, so x is 0. One at 50 is clamped to the left edge,
  // and one at 1150 lands on the right edge and is still drawn, but 1160 is past it.
  struct Case {
    float limit;
    bool drawn;
    float x0;
  } cases[] = {{650, true, 0}, {50, true, -1}, {1150, true, 1}, {1160, false, 0}};
  for (const Case& c : cases) {
    d.model.setLimit(c.limit);
    const auto limit = d.parts(ScenePart::LIMIT);
    ASSERT_EQ(limit.size(), c.drawn ? 1u : 0u) << c.limit;
    if (c.drawn) EXPECT_NEAR(d.vertex(limit[0], 0).x, c.x0, 1e-6) << c.limit;
  }
}

TEST(WaveDisplayScene, MarkersFarOutsideTheViewAreSkipped) {
  const std::vector<std::int16_t> samples(5000);
  struct Case {
    float position;
    std::uint32_t flags;
    bool drawn;
  } cases[] = {
      {1000 + 40, MARKER_VISIBLE, true},
      {1000 + 41, MARKER_VISIBLE, false},
      {-40, MARKER_VISIBLE, true},
      {-41, MARKER_VISIBLE, false},
      {-100, MARKER_VISIBLE | MARKER_BAND, true},  // a band 64 wide still reaches into the margin
      {-105, MARKER_VISIBLE | MARKER_BAND, false},
      {500, 0, false},  // hidden
  };
  for (const Case& c : cases) {
    Display d(samples);
    // The snap step sets the band width. A band at -100 ends at -36, inside the 40-pixel margin,
    // while one at -105 ends at -41 and is dropped.
    d.model.setSnap(64);
    d.model.setMarker(7, c.position, 0);
    d.model.setMarkerFlags(7, c.flags);
    EXPECT_EQ(d.parts(ScenePart::MARKER_BODY).size(), c.drawn ? 1u : 0u) << c.position;
  }
}

TEST(WaveDisplayScene, EmptyDisplayDrawsOnlyTheFrame) {
  WaveDisplayModel model;
  WaveDisplayScene scene;
  // Building before any size is set must be harmless and give an empty list.
  scene.build(model);
  EXPECT_TRUE(scene.primitives().empty()) << "no size yet";
  model.setBackground(0.2f, 0.3f, 0.4f);
  model.resize(300, 100);
  model.resetView();
  scene.build(model);
  // The background colour is read from the scene separately and adds no primitive, so only the two
  // gloss parts are counted below.
  EXPECT_FLOAT_EQ(scene.background().g, 0.3f);
  ASSERT_EQ(scene.primitives().size(), 2u);
  EXPECT_EQ(scene.primitives()[0].part, ScenePart::GLOSS);
  EXPECT_EQ(scene.primitives()[1].part, ScenePart::GLOSS);
}

}  // namespace
