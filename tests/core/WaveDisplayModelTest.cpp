/*
 * Feeds presses, motions, wheel turns, resizes and new data to the wave display's model and checks
 * the markers, ranges, zoom, offset and notices that come out. RecordingDisplay wires a model to a
 * run of samples and a list of notices; most tests reach it through the fixture, while others
 * build their own model, fresh for each case where one case would disturb the next. Notices pile
 * up until cleared, so a test that counts them clears the list after any setup that may send some.
 * Positions are in samples: offset plus pixel times zoom, where zoom is samples per pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/view/WaveDisplayModel.h"

namespace {

// The initialisers are positional, in the order Alt, Ctrl, Shift; reordering the members of
// InputModifiers would silently swap the keys in these tests.
constexpr InputModifiers kNone{};
constexpr InputModifiers kAlt{true, false, false};
constexpr InputModifiers kCtrl{false, true, false};
constexpr InputModifiers kCtrlShift{false, true, true};
constexpr InputModifiers kCtrlAlt{true, true, false};
constexpr InputModifiers kShift{false, false, true};
// The rotation that counts as one notch. It is also passed as wheel's second argument, so half of
// it is half a notch and a negative one turns the wheel down.
constexpr int kWheelDelta = 120;
constexpr int kBelowHandles = 100;  // a y that no handle reaches

// A display 1000 x 200 pixels on a run of 100000 samples at one sample per
// pixel, with the options the main window sets; it records every notice.
struct RecordingDisplay {
  // The callback is installed first, so whatever the setup sends is recorded and then dropped by
  // the final clear. The callback captures this, so a RecordingDisplay must not be copied or
  // moved.
  RecordingDisplay() : samples(100000) {
    model.notify = [this](const DisplayNotice& n) {
      // Repaints are left out so that tests can demand an exact number of notices, or none.
      if (n.kind != DisplayNotice::REPAINT) notices.push_back(n);
    };
    model.setOptions(WaveDisplayModel::kOptionPressSelects | WaveDisplayModel::kOptionDragSelects);
    model.setData(samples.data(), samples.size());
    model.resize(1000, 200);
    notices.clear();
  }
  // Ignores order and repeats; a test that cares about those also checks the size or the elements
  // of notices.
  bool noticed(DisplayNotice::Kind kind, int index) const {
    for (const DisplayNotice& n : notices) {
      if (n.kind == kind && n.index == index) return true;
    }
    return false;
  }

  // Declared before the model so that it is destroyed after it, and the pointer given to setData
  // stays valid for the model's whole life.
  std::vector<std::int16_t> samples;
  WaveDisplayModel model;
  std::vector<DisplayNotice> notices;
};

// GoogleTest builds a new fixture for each test, so no view, marker or notice carries over.
// Inheriting RecordingDisplay lets the test bodies name its members directly.
class WaveDisplayModelTest : public ::testing::Test, protected RecordingDisplay {};

// The pixel becomes a sample, the fraction is cut, and the result goes down to a multiple of the
// snap. At zoom 0.5, pixel 129 is sample 64.5, cut to 64, which starts the second cell of 64.
TEST(WaveDisplayModel, PressPutsTheCursorAtTheStartOfItsSnapCell) {
  struct Case {
    float zoom;
    int x;
    float cursor;
  } cases[] = {
      {1, 0, 0},      {1, 63, 0},     {1, 64, 64},
      {1, 100, 64},   {1, 640, 640},  {0.5, 127, 0},  // trunc(63.5) lies in the first cell
      {0.5, 128, 64}, {0.5, 129, 64},
  };
  for (const Case& c : cases) {
    RecordingDisplay d;
    WaveDisplayModel& model = d.model;
    std::vector<DisplayNotice>& notices = d.notices;
    // Half a notch at the left edge: zoom 1 / (1 + 2 x 0.5).
    if (c.zoom != 1) model.wheel(kWheelDelta / 2, kWheelDelta, 0, kNone);
    ASSERT_FLOAT_EQ(model.zoom(), c.zoom);
    model.setSnap(64);
    // The selection must be showing beforehand, or the check that a press closes it would prove
    // nothing.
    model.showRange(0, true);
    notices.clear();
    EXPECT_TRUE(model.press(c.x, kBelowHandles, kNone));
    EXPECT_EQ(model.dragKind(), DRAG_SELECT);
    EXPECT_EQ(model.getMarkerPosition(0), c.cursor) << "x " << c.x << " zoom " << c.zoom;
    EXPECT_EQ(model.marker(0).label, 0);
    EXPECT_TRUE(model.marker(0).flags & MARKER_VISIBLE);
    // Both ends of the closed selection land on the cursor, so no old extent is left behind.
    EXPECT_EQ(model.getRange(0), std::make_pair(c.cursor, c.cursor));
    EXPECT_FALSE(model.isRangeVisible(0)) << "a press closes the selection";
    EXPECT_FALSE(model.range(0).start->flags & MARKER_VISIBLE);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, DisplayNotice::RANGE);
    EXPECT_EQ(notices[1].kind, DisplayNotice::MARKER);
    EXPECT_EQ(notices[1].index, 0);
  }
}

// With a snap of 10, the press at 505 falls in cell 500, yet the selection is anchored at 400, the
// cell of the first motion. Only the second motion makes it visible, so a press with a single
// motion leaves no visible selection.
TEST_F(WaveDisplayModelTest, LeftwardDragSelectsFromWhereThePointerFirstMoved) {
  model.setSnap(10);
  model.press(505, kBelowHandles, kNone);
  model.motion(407);
  EXPECT_EQ(model.getRange(0), std::make_pair(400.0f, 400.0f)) << "the first motion opens the selection";
  EXPECT_FALSE(model.isRangeVisible(0));
  model.motion(303);
  EXPECT_EQ(model.getRange(0), std::make_pair(400.0f, 300.0f)) << "end before start is kept as it is";
  EXPECT_EQ(model.range(0).flags, RANGE_VISIBLE | RANGE_DRAGGABLE);
  EXPECT_EQ(model.range(0).start->flags, MARKER_VISIBLE | MARKER_DRAGGABLE | MARKER_HANDLE_RIGHT | MARKER_SMALL);
  EXPECT_EQ(model.range(0).end->flags, MARKER_VISIBLE | MARKER_DRAGGABLE | MARKER_HANDLE_LEFT | MARKER_SMALL);
  EXPECT_EQ(model.getMarkerPosition(0), 300.0f) << "the cursor follows the pointer";
  EXPECT_TRUE(noticed(DisplayNotice::RANGE, 0));
  EXPECT_TRUE(model.release());
  EXPECT_EQ(model.dragKind(), DRAG_NONE);
  // A release with no drag under way reports that it did nothing.
  EXPECT_FALSE(model.release());

  // Motion past the run's ends is held at them.
  model.press(10, kBelowHandles, kNone);
  model.motion(-50);
  model.motion(-80);
  EXPECT_EQ(model.getMarkerPosition(0), 0.0f);
}

TEST_F(WaveDisplayModelTest, StackedDraggableMarkersAreTakenInTurn) {
  for (int i : {5, 7}) {
    model.setMarker(i, 200, 0);
    model.setMarkerFlags(i, MARKER_VISIBLE | MARKER_DRAGGABLE);
  }
  model.setMarker(6, 200, 0);
  model.setMarkerFlags(6, MARKER_VISIBLE);  // hit but not draggable: passed over
  model.setMarker(0, 50, 0);
  // The press is one pixel off the stack, within reach of all three lines. Each press takes the
  // next draggable marker after the one taken last and wraps round, hence 5, 7, 5.
  for (int expected : {5, 7, 5}) {
    EXPECT_TRUE(model.press(201, kBelowHandles, kNone));
    EXPECT_EQ(model.dragKind(), DRAG_MARKER);
    EXPECT_EQ(model.dragIndex(), expected);
    model.release();
  }
  EXPECT_EQ(model.getMarkerPosition(0), 50.0f) << "grabbing a marker leaves the cursor";
}

TEST_F(WaveDisplayModelTest, HiddenDraggableMarkerIsGrabbedAndKeepsItsGrabOffset) {
  model.setMarker(1, 300, 1);
  model.setMarkerFlags(1, MARKER_DRAGGABLE | MARKER_BAND);  // hidden
  model.setMarker(0, 50, 0);
  ASSERT_TRUE(model.press(301, kBelowHandles, kNone));
  EXPECT_EQ(model.dragKind(), DRAG_MARKER);
  EXPECT_EQ(model.dragIndex(), 1);
  // The list has not been cleared since construction, so this also shows that setMarker and
  // setMarkerFlags send no notice.
  EXPECT_TRUE(notices.empty()) << "the cursor does not move";
  // The press was one pixel right of the marker at 300, and that distance is kept: 351 - 1 = 350.
  model.motion(351);
  EXPECT_EQ(model.getMarkerPosition(1), 350.0f) << "markers move unsnapped, keeping the grab offset";
  EXPECT_EQ(model.getMarkerPosition(0), 50.0f);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, DisplayNotice::MARKER);
  EXPECT_EQ(notices[0].index, 1);
  model.motion(-500);
  EXPECT_EQ(model.getMarkerPosition(1), 0.0f);
}

// The marker stands at pixel 500. Its line is hit up to 2 pixels either side, so 498 and 502 hit
// and 503 misses. A full handle adds a zone 40 pixels wide and 40 high on its own side, a small
// one 20 by 20; the limits themselves still hit.
TEST_F(WaveDisplayModelTest, MarkerGrabZones) {
  struct Case {
    std::uint32_t flags;
    int x, y;
    bool hit;
  } cases[] = {
      {0, 502, 150, true},  // the line, whatever the flags
      {0, 503, 150, false},
      {0, 498, 150, true},
      {MARKER_HANDLE_RIGHT, 540, 40, true},  // the grab zone is twice the drawn handle
      {MARKER_HANDLE_RIGHT, 541, 10, false},
      {MARKER_HANDLE_RIGHT, 530, 41, false},
      {MARKER_HANDLE_RIGHT, 470, 10, false},
      {MARKER_HANDLE_RIGHT | MARKER_SMALL, 520, 20, true},
      {MARKER_HANDLE_RIGHT | MARKER_SMALL, 521, 10, false},
      {MARKER_HANDLE_LEFT, 460, 0, true},
      {MARKER_HANDLE_LEFT, 530, 0, false},
      {MARKER_HANDLE_LEFT | MARKER_SMALL, 479, 5, false},
  };
  for (const Case& c : cases) {
    model.setMarker(9, 500, 0);
    model.setMarkerFlags(9, c.flags);
    EXPECT_EQ(model.markerHit(9, c.x, c.y), c.hit) << "flags " << c.flags << " at " << c.x << ", " << c.y;
  }
}

TEST_F(WaveDisplayModelTest, AltPressDragsADraggableRangeBySnapCells) {
  model.setSnap(10);
  model.setRange(3, 100, 300);
  model.setRangeFlags(3, RANGE_VISIBLE | RANGE_DRAGGABLE);
  model.setMarker(0, 20, 0);
  // The plain press starts a selection instead and moves the cursor, so the drag is released, the
  // cursor put back and the notices cleared before the Alt press.
  EXPECT_FALSE(model.press(200, kBelowHandles, kNone) && model.dragKind() == DRAG_RANGE) << "only with Alt";
  model.release();
  model.setMarker(0, 20, 0);
  notices.clear();
  ASSERT_TRUE(model.press(200, kBelowHandles, kAlt));
  EXPECT_EQ(model.dragKind(), DRAG_RANGE);
  // The pointer moves 63 samples, which snapping makes 60. Both edges shift by that, so the range
  // keeps its length of 200.
  model.motion(263);
  EXPECT_EQ(model.getRange(3), std::make_pair(160.0f, 360.0f));
  EXPECT_EQ(model.getMarkerPosition(0), 20.0f) << "only the selection carries the cursor";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, DisplayNotice::RANGE);
  EXPECT_EQ(notices[0].index, 3);
  model.release();

  // Dragging the selection moves the cursor to its end.
  model.setRange(0, 500, 600);
  model.setRangeFlags(0, RANGE_VISIBLE | RANGE_DRAGGABLE);
  ASSERT_TRUE(model.press(550, kBelowHandles, kAlt));
  model.motion(650);
  EXPECT_EQ(model.getRange(0), std::make_pair(600.0f, 700.0f));
  EXPECT_EQ(model.getMarkerPosition(0), 700.0f);
}

TEST_F(WaveDisplayModelTest, PressOnEmptyGroundNeedsTheOption) {
  model.setOptions(0);
  model.setMarker(0, 20, 0);
  EXPECT_FALSE(model.press(400, kBelowHandles, kNone));
  EXPECT_EQ(model.dragKind(), DRAG_NONE);
  EXPECT_EQ(model.getMarkerPosition(0), 20.0f);
  EXPECT_TRUE(notices.empty());

  // Without the drag option the cursor follows but no selection opens.
  model.setOptions(WaveDisplayModel::kOptionPressSelects);
  model.press(400, kBelowHandles, kNone);
  // Two motions are needed: with the drag option on, the first would only open the selection and
  // the second would make it visible.
  model.motion(450);
  model.motion(500);
  EXPECT_EQ(model.getMarkerPosition(0), 500.0f);
  EXPECT_FALSE(model.isRangeVisible(0));
}

// One notch pans 25 pixels, and turning up moves towards the start. Shift divides the step by four
// and Alt multiplies it by four; at zoom 1 a pixel is one sample.
TEST_F(WaveDisplayModelTest, CtrlWheelPans) {
  struct Case {
    int rotation;
    InputModifiers modifiers;
    float offset;
  } cases[] = {
      {kWheelDelta, kCtrlShift, 5000 - 6.25f},  // Shift: a quarter of 25 pixels
      {kWheelDelta, kCtrl, 5000 - 25},         {kWheelDelta, kCtrlAlt, 5000 - 100},
      {-kWheelDelta, kCtrl, 5000 + 25},        {2 * kWheelDelta, kCtrl, 5000 - 50},
  };
  for (const Case& c : cases) {
    model.setOffset(5000);
    notices.clear();
    model.wheel(c.rotation, kWheelDelta, 700, c.modifiers);
    EXPECT_FLOAT_EQ(model.offset(), c.offset) << "rotation " << c.rotation;
    EXPECT_FLOAT_EQ(model.zoom(), 1.0f);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, DisplayNotice::SCROLL);
  }
  // One notch would lead to 3 - 25 = -22, which is held at the start of the run.
  model.setOffset(3);
  model.wheel(kWheelDelta, kWheelDelta, 0, kCtrl);
  EXPECT_EQ(model.offset(), 0.0f);
}

// The factor is 1 + 2 x notches, with Shift quartering the notches and Alt quadrupling them: 3,
// 1.5 and 9. Turning up divides the zoom by it, turning down multiplies. Pixel 300 shows sample
// 5300; at zoom 1/3 it spans only 100 samples, so the offset must become 5200.
TEST(WaveDisplayModel, WheelZoomKeepsTheSampleUnderThePointer) {
  const std::vector<std::int16_t> samples(100000);
  struct Case {
    int rotation;
    InputModifiers modifiers;
    float zoom;
  } cases[] = {
      {kWheelDelta, kNone, 1.0f / 3},  // one notch up: three times closer
      {kWheelDelta, kShift, 1.0f / 1.5f}, {kWheelDelta, kAlt, 1.0f / 9},
      {-kWheelDelta, kNone, 3.0f},        {-kWheelDelta, kShift, 1.5f},
  };
  for (const Case& c : cases) {
    WaveDisplayModel m;
    m.setData(samples.data(), samples.size());
    m.resize(1000, 200);
    m.setOffset(5000);
    const float under = m.positionAt(300);
    m.wheel(c.rotation, kWheelDelta, 300, c.modifiers);
    EXPECT_FLOAT_EQ(m.zoom(), c.zoom) << "rotation " << c.rotation;
    EXPECT_NEAR(m.positionAt(300), under, 1e-3);
  }
}

TEST_F(WaveDisplayModelTest, ZoomClampsWithTheLowerBoundFirst) {
  // At most 16 pixels per sample.
  for (int i = 0; i < 5; ++i) model.wheel(kWheelDelta, kWheelDelta, 500, kNone);
  EXPECT_FLOAT_EQ(model.zoom(), WaveDisplayModel::kMinZoom);
  // At least the whole run in view, with the offset back at 0.
  for (int i = 0; i < 10; ++i) model.wheel(-kWheelDelta, kWheelDelta, 500, kNone);
  // The run fits the width at 100000 / 1000 = 100 samples per pixel, which leaves nothing to
  // scroll.
  EXPECT_FLOAT_EQ(model.zoom(), 100.0f);
  EXPECT_EQ(model.offset(), 0.0f);
  EXPECT_EQ(model.maxOffset(), 0.0f);

  // A run of 20 samples cannot fill 1000 pixels even at 16 pixels per sample:
  // the finest zoom holds, and the run stays at the left edge notch after notch.
  model.setData(samples.data(), 20);
  // Fitting gives 20 / 1000 = 0.02, finer than the finest zoom of 1/16, so the two bounds cross.
  // The wheel turns below show that the finest zoom wins in either direction.
  model.resetView();
  EXPECT_FLOAT_EQ(model.zoom(), 0.02f) << "resetView does not clamp";
  for (int rotation : {kWheelDelta, kWheelDelta, -kWheelDelta, kWheelDelta, -3 * kWheelDelta}) {
    model.wheel(rotation, kWheelDelta, 600, kNone);
    EXPECT_FLOAT_EQ(model.zoom(), WaveDisplayModel::kMinZoom) << "rotation " << rotation;
    EXPECT_EQ(model.offset(), 0.0f);
  }

  // setData keeps the view but re-clamps it to the new run.
  model.setData(samples.data(), samples.size());
  model.resetView();
  model.wheel(kWheelDelta, kWheelDelta, 0, kNone);
  // At zoom 33.3 the view spans 33333 samples, so the offset is held at about 66667.
  model.setOffset(99000);
  EXPECT_FLOAT_EQ(model.offset(), 100000 - 1000 * model.zoom());
  // The zoom of 33.3 is still below the fit of 50000 / 1000 = 50 and stays, while the offset falls
  // to about 16667. With 10000 samples the fit is 10, so the zoom drops too and the offset returns
  // to 0.
  model.setData(samples.data(), 50000);
  EXPECT_FLOAT_EQ(model.zoom(), 100.0f / 3);
  EXPECT_FLOAT_EQ(model.offset(), 50000 - 1000 * model.zoom());
  model.setData(samples.data(), 10000);
  EXPECT_FLOAT_EQ(model.zoom(), 10.0f);
  EXPECT_EQ(model.offset(), 0.0f);
}

TEST_F(WaveDisplayModelTest, ResizeAndResetView) {
  // A size with a zero side is refused and the old size kept, so nothing is divided by zero.
  EXPECT_FALSE(model.resize(0, 100));
  EXPECT_FALSE(model.resize(100, 0));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(model.width(), 1000);

  model.wheel(-kWheelDelta, kWheelDelta, 0, kNone);
  model.setOffset(90000);
  notices.clear();
  ASSERT_TRUE(model.resize(500, 100));
  EXPECT_FLOAT_EQ(model.handleWidth(), 40.0f / 500);
  EXPECT_FLOAT_EQ(model.handleHeight(), 40.0f / 100);
  EXPECT_FLOAT_EQ(model.zoom(), 3.0f);
  EXPECT_FLOAT_EQ(model.offset(), 90000.0f);
  EXPECT_FLOAT_EQ(model.maxOffset(), 100000.0f - 500 * 3);
  // A scroll notice comes although zoom and offset are unchanged, since the visible span went from
  // 3000 to 1500 samples.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, DisplayNotice::SCROLL);

  model.resetView();
  EXPECT_EQ(model.offset(), 0.0f);
  EXPECT_FLOAT_EQ(model.zoom(), 200.0f);

  // Before the first size event the run waits to be fitted by it; an empty
  // run keeps a usable zoom.
  WaveDisplayModel fresh;
  fresh.setData(samples.data(), samples.size());
  fresh.resetView();
  fresh.resize(800, 100);
  EXPECT_FLOAT_EQ(fresh.zoom(), 125.0f);
  // Fitting an empty run would give a zoom of 0 and no finite pixel positions, so the zoom falls
  // back to 1.
  fresh.setData(nullptr, 0);
  fresh.resetView();
  EXPECT_EQ(fresh.zoom(), 1.0f);
  EXPECT_TRUE(std::isfinite(fresh.pixelOf(1000)));
}

TEST_F(WaveDisplayModelTest, ShiftMarkersMovesFreeMarkersAtOrAfterThePoint) {
  // All free markers start before the point, so only the two moved next can be shifted. The one
  // exactly at 100 counts as after it and goes to 36.
  for (int i = 0; i < WaveDisplayModel::kFreeMarkerCount; ++i) model.setMarker(i, 10, 0);
  model.setMarker(3, 100, 0);
  model.setMarker(1039, 200, 0);
  model.setRange(0, 150, 400);
  model.shiftMarkers(100, -64);
  EXPECT_EQ(model.getMarkerPosition(2), 10.0f);
  EXPECT_EQ(model.getMarkerPosition(3), 36.0f);
  EXPECT_EQ(model.getMarkerPosition(1039), 136.0f);
  EXPECT_EQ(model.getRange(0), std::make_pair(150.0f, 400.0f)) << "range edges are not free markers";
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(noticed(DisplayNotice::MARKER, 3));
  EXPECT_TRUE(noticed(DisplayNotice::MARKER, 1039));
}

TEST_F(WaveDisplayModelTest, SelectAllAndRangeFlags) {
  model.setMarker(0, 700, 0);
  model.selectAll();
  EXPECT_EQ(model.getMarkerPosition(0), 0.0f);
  EXPECT_EQ(model.getRange(0), std::make_pair(0.0f, 100000.0f));
  EXPECT_TRUE(model.isRangeVisible(0));
  EXPECT_TRUE(model.range(0).end->flags & MARKER_VISIBLE);
  // Unlike a press, selectAll sends no range or marker notice, though it moves both.
  EXPECT_TRUE(notices.empty());
  model.deselectAll();
  EXPECT_FALSE(model.isRangeVisible(0));
  EXPECT_FALSE(model.range(0).start->flags & MARKER_VISIBLE);

  // Edge markers take only the visible and draggable bits.
  model.setRangeFlags(5, RANGE_VISIBLE | RANGE_DRAGGABLE);
  // The literals pin the bit values, which the named flags would not if they were renumbered. The
  // two differ only in the handle bit: the start's handle points right, the end's left.
  EXPECT_EQ(model.range(5).start->flags, 0x35u);
  EXPECT_EQ(model.range(5).end->flags, 0x33u);
  model.setRangeFlags(5, 0);
  EXPECT_EQ(model.range(5).start->flags, MARKER_HANDLE_RIGHT | MARKER_SMALL);
  EXPECT_EQ(model.range(5).end->flags, MARKER_HANDLE_LEFT | MARKER_SMALL);
  model.showRange(5, true);
  EXPECT_TRUE(model.isRangeVisible(5));
  // showRange sets the visible bit alone; the edge stays undraggable.
  EXPECT_EQ(model.range(5).start->flags, MARKER_VISIBLE | MARKER_HANDLE_RIGHT | MARKER_SMALL);
}

TEST(WaveDisplayModel, NewDisplayState) {
  WaveDisplayModel m;
  EXPECT_EQ(m.marker(17).label, 17);
  EXPECT_EQ(m.marker(17).flags, 0u);
  EXPECT_FLOAT_EQ(m.marker(17).colour.g, 0.6f);
  // Range edges live in the same marker array, after the free markers, and ranges point into it.
  // The addresses are compared, not the contents.
  EXPECT_EQ(m.range(0).start, &m.marker(WaveDisplayModel::kFreeMarkerCount));
  EXPECT_EQ(m.range(15).end, &m.marker(WaveDisplayModel::kMarkerCount - 1));
  EXPECT_FLOAT_EQ(m.range(0).start->colour.r, 0.65f);
  EXPECT_FLOAT_EQ(m.range(1).start->colour.r, 0.75f);
  EXPECT_FLOAT_EQ(m.range(4).colour.a, 0.35f);
  EXPECT_EQ(m.zoom(), 1.0f);
  EXPECT_FLOAT_EQ(m.handleWidth(), 0.1f);
}

}  // namespace
