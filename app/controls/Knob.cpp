/*
 * Connects the mouse to a KnobModel and draws the model's state. The handlers pass positions and
 * modifiers to the model, which decides when a drag begins and what the value becomes; the knob
 * adds mouse capture, repainting and the change event. Input from the user ends in sendChanged(),
 * while setValue() stays silent, so a listener can set the knob without an echo.
 */
#include "app/controls/Knob.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/controls/MouseModifiers.h"

wxDEFINE_EVENT(EVT_KNOB_CHANGED, wxCommandEvent);

namespace {

constexpr int kTickCount = 13;
// Angles run counterclockwise from the right. The ticks go clockwise from 225 at the lower left,
// through 225 - 6 * 22.5 = 90 at the top, to 225 - 12 * 22.5 = -45 at the lower right.
constexpr double kFirstTickDegrees = 225;
constexpr double kTickStepDegrees = 22.5;
constexpr int kCentreTick = kTickCount / 2;
constexpr double kFaceShare = 0.6;  // face radius over scale radius

const wxColour kShadowColour(220, 220, 220);
const wxColour kRimColour(140, 140, 140);
const wxColour kFaceColour(240, 240, 240);
const wxColour kPointerColour(220, 50, 0);

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

Knob::Knob(wxWindow* parent, wxWindowID id) {
  // wxAutoBufferedPaintDC needs this style; onPaint() clears the background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, wxDefaultPosition, wxSize(kSize, kSize), 0, "panel");
  Bind(wxEVT_PAINT, &Knob::onPaint, this);
  Bind(wxEVT_LEFT_DOWN, &Knob::onLeftDown, this);
  Bind(wxEVT_MOTION, &Knob::onMotion, this);
  Bind(wxEVT_LEFT_UP, &Knob::onLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &Knob::onDoubleClick, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &Knob::onCaptureLost, this);
}

void Knob::setValue(double v) {
  model_.setValue(v);
  Refresh(false);
}

void Knob::sendChanged() {
  // The event carries a pointer, so the value needs a place that outlives this call; the next
  // change overwrites it.
  reported_ = model_.value();
  wxCommandEvent event(EVT_KNOB_CHANGED, GetId());
  event.SetEventObject(this);
  event.SetClientData(&reported_);
  GetEventHandler()->ProcessEvent(event);
  Refresh(false);
}

void Knob::onLeftDown(wxMouseEvent& event) {
  model_.press(event.GetY());
  event.Skip();
}

void Knob::onMotion(wxMouseEvent& event) {
  switch (model_.motion(event.GetY(), modifiersOf(event))) {
    case KnobModel::Motion::DRAG_START:
      // Captured when the drag starts, so that motion still arrives after the pointer has left the
      // small control.
      if (!HasCapture()) CaptureMouse();
      break;
    case KnobModel::Motion::CHANGED:
      sendChanged();
      break;
    case KnobModel::Motion::NONE:
      break;
  }
}

void Knob::onLeftUp(wxMouseEvent& event) {
  if (model_.release() && HasCapture()) ReleaseMouse();
  event.Skip();
}

void Knob::onDoubleClick(wxMouseEvent&) {
  if (model_.doubleClick() && HasCapture()) ReleaseMouse();
  sendChanged();
}

// The capture is already gone, so only the model's drag is ended and ReleaseMouse() is not called.
void Knob::onCaptureLost(wxMouseCaptureLostEvent&) { model_.release(); }

void Knob::onWheel(wxMouseEvent& event) {
  model_.wheel(event.GetWheelRotation(), event.GetWheelDelta(), modifiersOf(event));
  sendChanged();
}

void Knob::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  if (!gc) return;
  gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);

  const wxSize size = GetClientSize();
  const double m = std::min(size.x, size.y);
  const double cx = size.x / 2.0;
  const double cy = size.y / 2.0;
  // With a client area of 40 by 40, 40 / 2 - 1 = 19 is made even as 18, and the face radius
  // becomes 10.8.
  const double r = static_cast<int>(std::floor(m / 2 - 1)) & ~1;  // scale radius, even
  const double face = kFaceShare * r;
  auto at = [&](double degrees, double rho) {
    // Screen y grows downwards, hence the minus before the sine.
    return wxPoint2DDouble(cx + rho * std::cos(radians(degrees)), cy - rho * std::sin(radians(degrees)));
  };
  auto line = [&](double degrees, double from, double to) {
    const wxPoint2DDouble a = at(degrees, from), b = at(degrees, to);
    gc->StrokeLine(a.m_x, a.m_y, b.m_x, b.m_y);
  };

  gc->SetPen(*wxTRANSPARENT_PEN);
  gc->SetBrush(wxBrush(kShadowColour));
  gc->DrawEllipse(cx - face - 2, cy - face - 2, 2 * face + 5, 2 * face + 5);

  gc->SetPen(wxPen(kRimColour, 1));
  gc->SetBrush(wxBrush(kFaceColour));
  gc->DrawEllipse(cx - face, cy - face, 2 * face, 2 * face);

  gc->SetPen(wxPen(*wxBLACK, 1));
  for (int j = 0; j < kTickCount; ++j) {
    if (model_.bipolar() && j == kCentreTick) continue;
    // Even ticks reach the full scale radius, odd ones end at 0.9 of it.
    line(kFirstTickDegrees - j * kTickStepDegrees, 0.8 * r, j % 2 == 0 ? r : 0.9 * r);
  }
  if (model_.bipolar()) {
    // The detent mark replaces the centre tick.
    gc->DrawRectangle(cx - 0.04 * m, cy - 1.05 * r, 0.08 * m, 0.14 * m);
  }

  gc->SetPen(wxPen(kPointerColour, 1));
  line(model_.pointerAngleDegrees(), 0.8 * face, 0.48 * face);
}
