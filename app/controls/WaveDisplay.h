#pragma once
#include <wx/glcanvas.h>

#include <memory>

#include "core/view/WaveDisplayModel.h"
#include "core/view/WaveDisplayScene.h"

// Integer: offset (truncated); extra long: largest offset (truncated).
wxDECLARE_EVENT(EVT_WAVEDISPLAY_SCROLL, wxCommandEvent);
// Integer: marker index; client data: the DisplayMarker.
wxDECLARE_EVENT(EVT_WAVEDISPLAY_MARKER, wxCommandEvent);
// Integer: range index; client data: the DisplayRange.
wxDECLARE_EVENT(EVT_WAVEDISPLAY_RANGE, wxCommandEvent);

// An OpenGL view of a run of 16-bit samples with markers and ranges, where
// the user places the cursor, selects a span and drags markers. Everything but
// the drawing lives in WaveDisplayModel (whose operations the owner calls on
// the display) and WaveDisplayScene; this class feeds them the window's
// events, turns their notices into command events sent through its own
// handler, and replays the scene with immediate-mode OpenGL.
//
// The owner binds the left-button-down event and calls onLeftDown, and the
// application hands wheel events to onWheel; the display binds neither, so
// that each press and each wheel notch acts exactly once.
class WaveDisplay : public wxGLCanvas, private WaveDisplayModel {
 public:
  // The owner's operations.
  using WaveDisplayModel::deselectAll;
  using WaveDisplayModel::getMarkerPosition;
  using WaveDisplayModel::getRange;
  using WaveDisplayModel::isRangeVisible;
  using WaveDisplayModel::resetView;
  using WaveDisplayModel::selectAll;
  using WaveDisplayModel::setBackground;
  using WaveDisplayModel::setData;
  using WaveDisplayModel::setLimit;
  using WaveDisplayModel::setMarker;
  using WaveDisplayModel::setMarkerColour;
  using WaveDisplayModel::setMarkerFlags;
  using WaveDisplayModel::setMarkerVisible;
  using WaveDisplayModel::setOffset;
  using WaveDisplayModel::setOptions;
  using WaveDisplayModel::setRange;
  using WaveDisplayModel::setRangeFlags;
  using WaveDisplayModel::setSnap;
  using WaveDisplayModel::setStripeWidth;
  using WaveDisplayModel::shiftMarkers;
  using WaveDisplayModel::showRange;
  // What it shows.
  using WaveDisplayModel::dragKind;
  using WaveDisplayModel::marker;
  using WaveDisplayModel::maxOffset;
  using WaveDisplayModel::offset;
  using WaveDisplayModel::range;
  using WaveDisplayModel::sampleCount;
  using WaveDisplayModel::width;
  using WaveDisplayModel::zoom;

  enum class PixelFormat {
    MULTISAMPLED,    // RGBA, double buffer, one multisample buffer, 16-bit depth
    SINGLE_SAMPLED,  // the same without multisampling
    BASIC,           // RGBA and double buffer only
  };

  explicit WaveDisplay(wxWindow* parent, wxWindowID id = wxID_ANY);

  void onLeftDown(wxMouseEvent& event);
  // Expects the position in the display's client coordinates.
  void onWheel(wxMouseEvent& event);

  PixelFormat pixelFormat() const { return pixelFormat_; }
  // The display's logic, for owners that keep theirs in plain code too.
  WaveDisplayModel& model() { return *this; }

 private:
  struct PixelFormatChoice;
  WaveDisplay(wxWindow* parent, wxWindowID id, const PixelFormatChoice& choice);
  static PixelFormatChoice choosePixelFormat();

  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);
  void onMotion(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onCaptureLost(wxMouseCaptureLostEvent& event);
  void sendNotice(const DisplayNotice& notice);
  void setUpGl();
  void renderScene();

  PixelFormat pixelFormat_;
  std::unique_ptr<wxGLContext> context_;
  bool glReady_ = false;
  WaveDisplayScene scene_;
};
