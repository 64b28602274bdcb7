// The module's status in the main window, the device commands, the About
// box and the preferences command.
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "src/AboutText.h"
#include "src/DeviceLists.h"
#include "src/EditorFrame.h"
#include "src/PreferencesDialog.h"
#include "src/ZT3/DeviceLink.h"
#include "src/ZT3/WavetableTransfer.h"

void EditorFrame::showDeviceStatus() {
  const bool connected = deviceLink_.isConnected();
  SetStatusText(connected ? _("Device connected") : _("No device connected"), 0);
  wxMenuBar* bar = GetMenuBar();
  bar->Enable(idScanDevices_, true);
  bar->Enable(idCalibrate_, connected);
  // There is no firmware dialog in this editor yet: the item stays greyed
  // rather than offering what it cannot do.
  bar->Enable(idUpgradeFirmware_, false);
}

void EditorFrame::onPollTimer(wxTimerEvent&) {
  // A transfer lets the event loop run between its chunks; a search then
  // would close the ports it is using.
  if (!transfer_.isBusy()) {
    deviceLink_.poll(rescanRequested_);
    rescanRequested_ = false;
    if (deviceLink_.isConnected() != deviceConnected_) {
      showDeviceStatus();
      deviceConnected_ = deviceLink_.isConnected();
    }
  }
  pollTimer_.StartOnce(kPollMs);
}

void EditorFrame::onScanDevices(wxCommandEvent&) { rescanRequested_ = true; }

void EditorFrame::onCalibrate(wxCommandEvent&) {
  if (wxMessageBox(_("Remove all CV input connections and press OK"), _("Calibrate CV offsets"),
                   wxOK | wxCANCEL | wxICON_INFORMATION, this) == wxOK)
    deviceLink_.calibrate();
}

void EditorFrame::onAbout(wxCommandEvent&) {
  wxMessageBox(wxString::FromUTF8(aboutText()), _("About ZT3 Wavetable Editor"), wxOK | wxICON_INFORMATION, this);
}

void EditorFrame::onPreferences(wxCommandEvent&) {
  resolveDevices(preferences_);
  PreferencesDialog dialog(this, preferences_, deviceLink_);
  if (dialog.ShowModal() != PreferencesDialog::kChanged) return;
  // The old stream goes away with the engine's voice still in it otherwise.
  stopPreview();
  openDevices();
}
