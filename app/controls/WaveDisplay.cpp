/*
 * Puts a toolkit-independent display model on an OpenGL canvas. Mouse and size events are passed
 * to the model, whose notices come back through sendNotice() as repaints or command events for the
 * owner. Each paint rebuilds the scene from the model's current state and draws its primitives, so
 * a change becomes visible once Refresh() has been called. The GL context is created at the first
 * paint on screen and set up once.
 */
#include "app/controls/WaveDisplay.h"

#include <wx/dcclient.h>

#include <cmath>

#include "app/controls/MouseModifiers.h"

wxDEFINE_EVENT(EVT_WAVEDISPLAY_SCROLL, wxCommandEvent);
wxDEFINE_EVENT(EVT_WAVEDISPLAY_MARKER, wxCommandEvent);
wxDEFINE_EVENT(EVT_WAVEDISPLAY_RANGE, wxCommandEvent);

namespace {

constexpr int kDepthBits = 16;
constexpr int kSamplesPerPixel = 4;

}  // namespace

// Keeps the attributes together with the name of the format they describe, so that one choice
// serves both the base class and pixelFormat_.
struct WaveDisplay::PixelFormatChoice {
  wxGLAttributes attributes;
  PixelFormat format;
};

// Multisampling smooths the envelope's edges, but some X servers and drivers
// offer no multisampled visual; the display then draws without it, and as a
// last resort without a depth buffer, which it does not use for drawing.
WaveDisplay::PixelFormatChoice WaveDisplay::choosePixelFormat() {
  PixelFormatChoice choice;
  choice.attributes.PlatformDefaults()
      .RGBA()
      .DoubleBuffer()
      .Depth(kDepthBits)
      .SampleBuffers(1)
      .Samplers(kSamplesPerPixel);
  choice.attributes.EndList();
  choice.format = PixelFormat::MULTISAMPLED;
  if (wxGLCanvas::IsDisplaySupported(choice.attributes)) return choice;

  // The list is emptied first, because the calls append to it and the rejected multisampling
  // entries would otherwise remain.
  choice.attributes.Reset();
  choice.attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(kDepthBits).EndList();
  choice.format = PixelFormat::SINGLE_SAMPLED;
  if (wxGLCanvas::IsDisplaySupported(choice.attributes)) return choice;

  choice.attributes.Reset();
  choice.attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
  // Returned without a support test, as there is nothing simpler to fall back to.
  choice.format = PixelFormat::BASIC;
  return choice;
}

// Delegates because the canvas base needs the attributes before any constructor body runs, and the
// same choice must also reach pixelFormat_.
WaveDisplay::WaveDisplay(wxWindow* parent, wxWindowID id) : WaveDisplay(parent, id, choosePixelFormat()) {}

WaveDisplay::WaveDisplay(wxWindow* parent, wxWindowID id, const PixelFormatChoice& choice)
    : wxGLCanvas(parent, choice.attributes, id), pixelFormat_(choice.format) {
  notify = [this](const DisplayNotice& notice) { sendNotice(notice); };
  Bind(wxEVT_PAINT, &WaveDisplay::onPaint, this);
  Bind(wxEVT_SIZE, &WaveDisplay::onSize, this);
  Bind(wxEVT_MOTION, &WaveDisplay::onMotion, this);
  Bind(wxEVT_LEFT_UP, &WaveDisplay::onLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &WaveDisplay::onCaptureLost, this);
}

void WaveDisplay::sendNotice(const DisplayNotice& notice) {
  // A repaint stays inside the window; the other kinds become command events, handled before
  // ProcessEvent() returns.
  if (notice.kind == DisplayNotice::REPAINT) {
    Refresh(false);
    return;
  }
  wxCommandEvent event;
  event.SetEventObject(this);
  event.SetId(GetId());
  switch (notice.kind) {
    case DisplayNotice::SCROLL:
      event.SetEventType(EVT_WAVEDISPLAY_SCROLL);
      event.SetInt(static_cast<int>(offset()));
      event.SetExtraLong(static_cast<long>(maxOffset()));
      break;
    case DisplayNotice::MARKER:
      event.SetEventType(EVT_WAVEDISPLAY_MARKER);
      event.SetInt(notice.index);
      // The event carries a pointer to the marker, not a copy of it; ranges are passed in the same
      // way.
      event.SetClientData(&marker(notice.index));
      break;
    case DisplayNotice::RANGE:
      event.SetEventType(EVT_WAVEDISPLAY_RANGE);
      event.SetInt(notice.index);
      event.SetClientData(&range(notice.index));
      break;
    case DisplayNotice::REPAINT:
      break;
  }
  GetEventHandler()->ProcessEvent(event);
}

void WaveDisplay::onLeftDown(wxMouseEvent& event) {
  // The mouse is captured only when press() returns true, so a press that starts nothing leaves it
  // free.
  if (press(event.GetX(), event.GetY(), modifiersOf(event)) && !HasCapture()) CaptureMouse();
}

void WaveDisplay::onWheel(wxMouseEvent& event) {
  wheel(event.GetWheelRotation(), event.GetWheelDelta(), event.GetX(), modifiersOf(event));
}

void WaveDisplay::onMotion(wxMouseEvent& event) { motion(event.GetX()); }

void WaveDisplay::onLeftUp(wxMouseEvent& event) {
  // release() stands first so that it runs even when the mouse was never captured.
  if (release() && HasCapture()) ReleaseMouse();
  event.Skip();
}

void WaveDisplay::onCaptureLost(wxMouseCaptureLostEvent&) { release(); }

void WaveDisplay::onSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  if (resize(size.x, size.y)) Refresh(false);
  event.Skip();
}

// Needs a current context. Both matrices are the identity, so the scene's vertices are taken
// directly as coordinates from -1 to 1 across the viewport.
void WaveDisplay::setUpGl() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glEnable(GL_MULTISAMPLE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_BLEND);
  // A colour with alpha 0.25 contributes a quarter and what lies beneath it three quarters, so the
  // order of the primitives matters.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
}

void WaveDisplay::renderScene() {
  const Rgba bg = scene_.background();
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const std::vector<SceneVertex>& vertices = scene_.vertices();
  for (const ScenePrimitive& p : scene_.primitives()) {
    GLenum mode = GL_TRIANGLE_STRIP;
    // Widths and point sizes are set here because OpenGL does not accept those calls between
    // glBegin() and glEnd().
    switch (p.kind) {
      case ScenePrimitiveKind::TRIANGLE_STRIP:
        break;
      case ScenePrimitiveKind::LINE_STRIP:
        mode = GL_LINE_STRIP;
        glLineWidth(p.size);
        break;
      case ScenePrimitiveKind::LINES:
        mode = GL_LINES;
        glLineWidth(p.size);
        break;
      case ScenePrimitiveKind::POINTS:
        mode = GL_POINTS;
        glPointSize(p.size);
        break;
    }
    glBegin(mode);
    // Each primitive is a run in the shared vertex list: first 10 and count 4 draw vertices 10 to
    // 13.
    for (std::size_t i = p.first; i < p.first + p.count; ++i) {
      const SceneVertex& v = vertices[i];
      glColor4f(v.colour.r, v.colour.g, v.colour.b, v.colour.a);
      glVertex2f(v.x, v.y);
    }
    glEnd();
  }
}

void WaveDisplay::onPaint(wxPaintEvent&) {
  // Created even when nothing gets drawn, since a paint handler must make a paint DC; on Windows
  // the area would otherwise stay invalid and paint events would keep coming.
  wxPaintDC dc(this);
  // The context can be made current only once the window is on screen.
  if (!IsShownOnScreen()) return;
  if (!context_) {
    context_ = std::make_unique<wxGLContext>(this);
    if (!context_->IsOK()) {
      // Dropping the failed context makes the next paint try again.
      context_.reset();
      return;
    }
  }
  if (!SetCurrent(*context_)) return;
  if (!glReady_) {
    setUpGl();
    glReady_ = true;
  }
  // The viewport is measured in physical pixels: a 650 by 200 client area at scale 2 gives 1300 by
  // 400.
  const wxSize pixels = GetClientSize() * GetContentScaleFactor();
  glViewport(0, 0, pixels.x, pixels.y);
  scene_.build(*this);
  renderScene();
  SwapBuffers();
}
