// The module's status in the main window, the device commands, the About
// box and the preferences command.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/AboutText.h"
#include "app/DeviceLists.h"
#include "app/FirmwareUpgradeDialog.h"
#include "app/EditorFrame.h"
#include "app/PreferencesDialog.h"
#include "app/controls/LibraryPanel.h"

void EditorFrame::showDeviceStatus() {
  SetStatusText(deviceState_.connected ? _("Device connected") : _("No device connected"), 0);
  updateCommands();
}

void EditorFrame::onDeviceState(const DeviceState& state) {
  const bool connection = state.connected != deviceState_.connected;
  deviceState_ = state;
  // A job's status text stays until the job is over.
  if (connection && !deviceBusy_) showDeviceStatus();
  libraryPanel_->onDeviceStateChanged(state);
  updateCommands();
}

void EditorFrame::onDeviceBusy(bool busy) {
  deviceBusy_ = busy;
  libraryPanel_->onDeviceBusy(busy);
  cancel_->Show(busy);
  if (wxWindow* bar = cancel_->GetParent()) bar->Layout();
  updateCommands();
}

void EditorFrame::onScanDevices(wxCommandEvent&) { deviceWorker_->rescan(); }

void EditorFrame::onUpgradeFirmware(wxCommandEvent&) {
  FirmwareUpgradeDialog dialog(this, *deviceWorker_, deviceState_);
  dialog.ShowModal();
}

void EditorFrame::onCalibrate(wxCommandEvent&) {
  if (wxMessageBox(_("Remove all CV input connections and press OK"), _("Calibrate CV offsets"),
                   wxOK | wxCANCEL | wxICON_INFORMATION, this) == wxOK)
    deviceWorker_->start([](DeviceLink& link, WavetableTransfer&) { link.calibrate(); });
}

void EditorFrame::onAbout(wxCommandEvent&) {
  wxMessageBox(wxString::FromUTF8(aboutText()), _("About ZT3 Wavetable Editor"), wxOK | wxICON_INFORMATION, this);
}

void EditorFrame::onPreferences(wxCommandEvent&) {
  resolveDevices(preferences_);
  PreferencesDialog dialog(this, preferences_, deviceState_.inputPortName);
  if (dialog.ShowModal() != PreferencesDialog::kChanged) return;
  // The old stream goes away with the engine's voice still in it otherwise.
  stopPreview();
  openDevices();
}
