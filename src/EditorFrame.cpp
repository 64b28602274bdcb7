/*
 * Builds the top-level window with its status bar and starting size.
 */
#include "src/EditorFrame.h"

#include <wx/intl.h>

EditorFrame::EditorFrame() : wxFrame(nullptr, wxID_ANY, _("ZT3 Wavetable Editor"), wxDefaultPosition, wxSize(1024, 720)) {
  CreateStatusBar();
}
