#pragma once
#include <wx/window.h>

#include "core/view/KeyboardGeometry.h"
#include "core/view/KeyboardModel.h"

// Command events sent through the keyboard's own handler; the integer is the
// note.
wxDECLARE_EVENT(EVT_KEYBOARD_NOTE_ON, wxCommandEvent);
wxDECLARE_EVENT(EVT_KEYBOARD_NOTE_OFF, wxCommandEvent);

// The on-screen keyboard: a row of keys drawn by the program that turns mouse
// presses into note events, one key at a time. A drag with the button held
// plays every key it crosses. The owner also presses keys on it (an external
// MIDI keyboard plays through it) and marks a table's reference key.
class VirtualKeyboard : public wxWindow {
 public:
  using KeyRole = KeyboardModel::KeyRole;
  static constexpr KeyRole PRESSED_KEY = KeyboardModel::PRESSED_KEY;
  static constexpr KeyRole MARKED_KEY = KeyboardModel::MARKED_KEY;

  VirtualKeyboard(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

  // The key drawn at the left edge; a C.
  void setLowestKey(int note);
  // Sets the pressed or the marked key (-1 for none). With `send`, a note
  // event carrying the pressed key follows: off when note <= 0, else on.
  void setKeyState(KeyRole which, int note, bool send);

  int pressedKey() const { return model_.pressedKey(); }
  int markedKey() const { return model_.markedKey(); }
  const KeyboardGeometry& geometry() const { return geometry_; }

 private:
  void onPaint(wxPaintEvent& event);
  void onSize(wxSizeEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onDoubleClick(wxMouseEvent& event);
  void onMotion(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onCaptureLost(wxMouseCaptureLostEvent& event);
  int keyAt(const wxMouseEvent& event) const;
  void send(const KeyboardModel::NoteEvents& events);
  void sendOne(const KeyboardModel::NoteEvent& event);

  KeyboardGeometry geometry_;
  KeyboardModel model_;
};
