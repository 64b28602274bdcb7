#include <wx/app.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <memory>

#include "app/EditorFrame.h"
#include "app/WheelRouter.h"
#include "ports/midi/RtMidiTransport.h"

namespace {
// The application icon, installed beside the program.
constexpr const char* kIconFile = "zt3-editor.png";
}  // namespace

class Application : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    SetAppDisplayName("Wavetable Editor");
    SetAppName("WavetableEditor");
    SetVendorName("Korvane");
    // Per-user files follow the XDG layout (~/.config/...).
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxStandardPaths::Get().UseAppInfo(wxStandardPaths::AppInfo_AppName | wxStandardPaths::AppInfo_VendorName);

    // The MIDI system is the process's, made before the main window and
    // gone after it; the window's device worker searches it for the module.
    frame_ = new EditorFrame(transport_);
    SetTopWindow(frame_);
    wheel_ =
        std::make_unique<WheelRouter>([this] { return frame_ ? frame_->wheelTargets() : std::vector<wxWindow*>{}; });
    frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == frame_) frame_ = nullptr;
      event.Skip();
    });

    const wxString icon = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() + wxString(kIconFile);
    if (wxFileName::FileExists(icon)) frame_->SetIcon(wxIcon(icon, wxBITMAP_TYPE_PNG));
    frame_->Show();
    return true;
  }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && wheel_ && wheel_->route(static_cast<wxMouseEvent&>(event)))
      return Event_Processed;
    return Event_Skip;
  }

  int OnExit() override {
    wheel_.reset();
    return wxApp::OnExit();
  }

 private:
  RtMidiTransport transport_;
  std::unique_ptr<WheelRouter> wheel_;
  EditorFrame* frame_ = nullptr;
};

wxIMPLEMENT_APP(Application);
