// The OpenGL stack the wave displays stand on: a frame with a GL canvas
// paints under Xvfb, and the pixels it drew can be read back.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "tests/gui/GuiTestSupport.h"

namespace {

class ClearCanvas : public wxGLCanvas {
 public:
  explicit ClearCanvas(wxWindow* parent) : wxGLCanvas(parent, wxID_ANY, nullptr) {
    Bind(wxEVT_PAINT, &ClearCanvas::onPaint, this);
  }
  bool painted = false;
  unsigned char pixel[4] = {};

 private:
  void onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!context_) context_ = std::make_unique<wxGLContext>(this);
    SetCurrent(*context_);
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    SwapBuffers();
    painted = true;
  }
  std::unique_ptr<wxGLContext> context_;
};

TEST(GlCanvas, FrameWithCanvasPaints) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "GL", wxDefaultPosition, wxSize(320, 240));
  auto* canvas = new ClearCanvas(frame);
  frame->Show();
  ASSERT_TRUE(pumpEventsUntil([&] { return canvas->painted; }));
  EXPECT_EQ(canvas->pixel[0], 255);
  EXPECT_NEAR(canvas->pixel[1], 128, 1);
  EXPECT_EQ(canvas->pixel[2], 0);
  frame->Destroy();
}

}  // namespace
