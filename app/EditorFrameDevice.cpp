// The module's status in the main window, the device commands, the About
// box and the preferences command.
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/AboutText.h"
#include "app/DeviceLists.h"
#include "app/FirmwareUpgradeDialog.h"
#include "app/ModuleReportDialog.h"
#include "app/EditorFrame.h"
#include "app/PreferencesDialog.h"
#include "app/controls/LibraryPanel.h"
#include "core/device/ModuleBackup.h"

// Overwrites field 0 of the status bar, which startDeviceJob also writes to; onDeviceState
// therefore calls this only when the connection has changed and no job is running.
void EditorFrame::showDeviceStatus() {
  SetStatusText(deviceState_.connected ? _("Device connected") : _("No device connected"), 0);
  updateCommands();
}

void EditorFrame::onDeviceState(const DeviceState& state) {
  // Compared before the assignment below, which would make both sides equal and hide the change.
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
  // Showing or hiding the button does not move its neighbours; the bar's sizer has to lay out
  // again to give it room or take the room back.
  if (wxWindow* bar = cancel_->GetParent()) bar->Layout();
  updateCommands();
}

wxString EditorFrame::askForFolder(const wxString& message, long style) {
  wxDirDialog chooser(this, message, "", style);
  return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
}

// Takes the job over by move. When the worker refuses it, the job is dropped rather than queued,
// and the user has to give the command again.
bool EditorFrame::startDeviceJob(DeviceWorker::Job job) {
  // The commands that start jobs are greyed while one runs; this covers a
  // command that arrives before the menus have caught up.
  if (deviceWorker_->start(std::move(job))) return true;
  SetStatusText(_("The module is busy with another transfer"), 0);
  return false;
}

void EditorFrame::onScanDevices(wxCommandEvent&) { deviceWorker_->rescan(); }

void EditorFrame::onUpgradeFirmware(wxCommandEvent&) {
  FirmwareUpgradeDialog dialog(this, *deviceWorker_, deviceState_);
  dialog.ShowModal();
}

void EditorFrame::onBackUpModule(wxCommandEvent&) {
  const wxString chosen = chooseFolder_(_("Choose a folder for the backup of the module"), wxDD_DEFAULT_STYLE);
  // An empty path means that the folder dialog was cancelled.
  if (chosen.empty()) return;
  const std::string folder(chosen.fn_str());
  // A backup replaces an older one only when the user says so.
  const std::vector<std::string> existing = backupFilesIn(folder);
  if (!existing.empty() &&
      wxMessageBox(wxString::Format(_("The folder holds an older backup (%zu files). Replace it? The files of "
                                      "slots that are empty now are removed."),
                                    existing.size()),
                   _("Back Up Module"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
    return;
  // True only once the user has agreed to the replacement above; a folder without backup files
  // asks nothing and passes false.
  const bool overwrite = !existing.empty();
  // The job runs on the worker's thread after this handler has returned, so the folder and the
  // flag are captured by value.
  startDeviceJob([this, folder, overwrite](DeviceLink&, WavetableTransfer& transfer) {
    // The shared pointer keeps the report alive after the job ends, until the closure queued for
    // the GUI thread has shown it.
    auto report = std::make_shared<ModuleJobReport>(backupModule(transfer, folder, overwrite));
    // Dialogs belong to the GUI thread, so the worker only queues this one and does not wait for
    // it to be closed.
    CallAfter([this, report] { ModuleReportDialog(this, _("Back Up Module"), *report, "saved").ShowModal(); });
  });
}

void EditorFrame::onRestoreModule(wxCommandEvent&) {
  const wxString chosen =
      chooseFolder_(_("Choose a backup of the module to restore"), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (chosen.empty()) return;
  const std::string folder(chosen.fn_str());
  // Checked before the confirmation, so that the user is not asked to approve overwriting slots
  // from a folder that has nothing to restore.
  if (backupFilesIn(folder).empty()) {
    wxMessageBox(_("This folder holds no backup of the module."), _("Restore Module"), wxOK | wxICON_INFORMATION,
                 this);
    return;
  }
  if (wxMessageBox(_("Every slot that has a file in this folder is overwritten on the module. Restore?"),
                   _("Restore Module"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
    return;
  startDeviceJob([this, folder](DeviceLink&, WavetableTransfer& transfer) {
    auto report = std::make_shared<ModuleJobReport>(restoreModule(transfer, folder));
    // Queued for the GUI thread, as both the library panel and the dialog are windows. The refresh
    // comes first because ShowModal returns only when the user closes the report.
    CallAfter([this, report] {
      // The slots have changed: the library reads them again.
      libraryPanel_->refreshAll(true);
      ModuleReportDialog(this, _("Restore Module"), *report, "restored").ShowModal();
    });
  });
}

// Only OK starts the job; Cancel or closing the box leaves the module alone. The job uses the link
// directly and queues no report.
void EditorFrame::onCalibrate(wxCommandEvent&) {
  if (wxMessageBox(_("Remove all CV input connections and press OK"), _("Calibrate CV offsets"),
                   wxOK | wxCANCEL | wxICON_INFORMATION, this) == wxOK)
    startDeviceJob([](DeviceLink& link, WavetableTransfer&) { link.calibrate(); });
}

void EditorFrame::onAbout(wxCommandEvent&) {
  wxMessageBox(wxString::FromUTF8(aboutText()), _("About ZT3 Wavetable Editor"), wxOK | wxICON_INFORMATION, this);
}

void EditorFrame::onPreferences(wxCommandEvent&) {
  // Matches the stored names with the devices present now, so that the dialog starts from current
  // indices even if something was plugged in or removed since the window opened.
  resolveDevices(preferences_);
  PreferencesDialog dialog(this, preferences_, deviceState_.inputPortName);
  // Any other result leaves the open devices and a sounding preview untouched.
  if (dialog.ShowModal() != PreferencesDialog::kChanged) return;
  // The old stream goes away with the engine's voice still in it otherwise.
  stopPreview();
  // Closes and reopens both the MIDI input and the audio output, even if just one was changed; a
  // negative index leaves that device closed.
  openDevices();
}
