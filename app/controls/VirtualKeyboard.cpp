/*
 * Draws a piano keyboard and turns mouse input into note events. The geometry maps a point to a
 * key and lists the keys to paint, while the model decides which notes start or end; this window
 * feeds the first into the second and sends what comes out as command events. The mouse is
 * captured from press to release, so that a note begun here is also ended here.
 */
#include "app/controls/VirtualKeyboard.h"

#include <wx/dcbuffer.h>

wxDEFINE_EVENT(EVT_KEYBOARD_NOTE_ON, wxCommandEvent);
wxDEFINE_EVENT(EVT_KEYBOARD_NOTE_OFF, wxCommandEvent);

namespace {

const wxColour kWhiteKeyColour(255, 252, 248);
const wxColour kBlackKeyColour(0, 0, 0);
const wxColour kPressedKeyColour(255, 102, 102);
const wxColour kMarkedKeyColour(165, 255, 135);

// The highlight on a black key: down its left edge, then along most of its
// width, at this share of its height.
constexpr double kHighlightDepth = 0.8;
constexpr double kHighlightLength = 10.8;

}  // namespace

// The base is default-constructed and the window created in the body, because the background style
// has to be set before Create() and buffered painting relies on it.
VirtualKeyboard::VirtualKeyboard(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size);
  Bind(wxEVT_PAINT, &VirtualKeyboard::onPaint, this);
  Bind(wxEVT_SIZE, &VirtualKeyboard::onSize, this);
  Bind(wxEVT_LEFT_DOWN, &VirtualKeyboard::onLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &VirtualKeyboard::onDoubleClick, this);
  Bind(wxEVT_MOTION, &VirtualKeyboard::onMotion, this);
  Bind(wxEVT_LEFT_UP, &VirtualKeyboard::onLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &VirtualKeyboard::onCaptureLost, this);
  const wxSize client = GetClientSize();
  geometry_.resize(client.x, client.y);
}

void VirtualKeyboard::setLowestKey(int note) {
  geometry_.setLowestKey(note);
  Refresh(false);
}

void VirtualKeyboard::setKeyState(KeyRole which, int note, bool send) {
  // The model returns an event only when one is to be sent; the repaint follows in either case.
  if (const auto event = model_.setKeyState(which, note, send)) sendOne(*event);
  Refresh(false);
}

int VirtualKeyboard::keyAt(const wxMouseEvent& event) const { return geometry_.keyAt(event.GetX(), event.GetY()); }

void VirtualKeyboard::sendOne(const KeyboardModel::NoteEvent& note) {
  wxCommandEvent event(note.on ? EVT_KEYBOARD_NOTE_ON : EVT_KEYBOARD_NOTE_OFF, GetId());
  event.SetEventObject(this);
  event.SetInt(note.note);
  GetEventHandler()->ProcessEvent(event);
}

void VirtualKeyboard::send(const KeyboardModel::NoteEvents& events) {
  for (const auto& event : events) sendOne(event);
  Refresh(false);
}

void VirtualKeyboard::onLeftDown(wxMouseEvent& event) {
  // Holding the mouse lets a drag that leaves the window still end its note.
  if (!HasCapture()) CaptureMouse();
  send(model_.press(keyAt(event)));
  event.Skip();
}

// The second press of a quick pair arrives as a double click instead of a left press, so it must
// capture the mouse itself.
void VirtualKeyboard::onDoubleClick(wxMouseEvent& event) {
  if (!HasCapture()) CaptureMouse();
  send(model_.doubleClick(keyAt(event)));
}

void VirtualKeyboard::onMotion(wxMouseEvent& event) {
  // Only the left button ends a note, so only the left button slides.
  if (event.LeftIsDown()) send(model_.slideTo(keyAt(event)));
}

void VirtualKeyboard::onLeftUp(wxMouseEvent& event) {
  // Releasing a mouse that is not captured is an error in wxWidgets, and the capture may have been
  // lost before the button came up.
  if (HasCapture()) ReleaseMouse();
  send(model_.release());
  event.Skip();
}

// The toolkit has already taken the capture away, so only the note is ended and ReleaseMouse()
// must not be called.
void VirtualKeyboard::onCaptureLost(wxMouseCaptureLostEvent&) { send(model_.release()); }

void VirtualKeyboard::onSize(wxSizeEvent& event) {
  geometry_.resize(event.GetSize().x, event.GetSize().y);
  Refresh(false);
  event.Skip();
}

void VirtualKeyboard::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  const wxBrush pressed(kPressedKeyColour), marked(kMarkedKeyColour);
  const wxBrush white(kWhiteKeyColour), black(kBlackKeyColour);
  for (const KeyboardGeometry::Key& key : geometry_.keys()) {
    // A key that is both pressed and marked shows as pressed.
    if (key.note == model_.pressedKey()) {
      dc.SetBrush(pressed);
    } else if (key.note == model_.markedKey()) {
      dc.SetBrush(marked);
    } else {
      dc.SetBrush(key.black ? black : white);
    }
    const int x = static_cast<int>(key.x);
    dc.DrawRectangle(x, 0, key.width, key.height);
    if (key.black) {
      // At a black key height of 50 the line goes down to 40. The pen is set back to black
      // afterwards, as it also outlines the next key.
      const int depth = static_cast<int>(kHighlightDepth * geometry_.blackHeight());
      dc.SetPen(*wxLIGHT_GREY_PEN);
      dc.DrawLine(x + 1, 1, x + 1, depth);
      dc.DrawLine(x + 1, depth, static_cast<int>(key.x + kHighlightLength), depth);
      dc.SetPen(*wxBLACK_PEN);
    }
  }
}
