#pragma once
#include <wx/frame.h>

// The editor's main window. It owns the current sample and wavetable and
// hosts every panel; for now it is the empty frame the panels will fill.
class EditorFrame : public wxFrame {
 public:
  EditorFrame();
};
