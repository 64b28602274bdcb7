/*
 * Starts the program: image handlers are registered before the main window is created and shown.
 */
#include <wx/app.h>
#include <wx/image.h>

#include "src/EditorFrame.h"

class Application : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    SetAppName("Korvane");
    auto* frame = new EditorFrame();
    frame->Show();
    return true;
  }
};

wxIMPLEMENT_APP(Application);
