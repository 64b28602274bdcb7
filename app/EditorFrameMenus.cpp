// The main window's menus: items, identifiers, handlers and their enabling.
#include <wx/intl.h>
#include <wx/menu.h>

#include "app/EditorFrame.h"
#include "app/controls/LyricsPanel.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/WavetablePanel.h"
#include "core/model/Wavetable.h"
#include "core/shell/EditRouting.h"

namespace {

constexpr const char* kUndoAccelerator = "CTRL+Z";
constexpr const char* kRedoAccelerator = "CTRL+SHIFT+Z";

// "Undo Normalize", or plain "Undo" when there is nothing to undo.
wxString historyItemLabel(const wxString& verb, const std::string& action, const char* accelerator) {
  const wxString named = action.empty() ? verb : verb + " " + wxGetTranslation(wxString::FromUTF8(action));
  return named + "\t" + accelerator;
}

}  // namespace

void EditorFrame::createMenus() {
  for (int* id :
       {&idNewWavetable_, &idNewTextWavetable_, &idOpen_, &idSave_, &idSaveAs_, &idImportSample_, &idExportSample_,
        &idImportWavetableWav_, &idExportWavetableWav_, &idImportText_, &idExportText_, &idSelectAll_, &idDeselectAll_,
        &idScanDevices_, &idUpgradeFirmware_, &idCalibrate_, &idBackUp_, &idRestore_})
    *id = wxWindow::NewControlId();

  // Each item's handler is bound right after the item is appended.
  auto* file = new wxMenu;
  file->Append(idNewWavetable_, _("&New Wavetable\tCTRL+N"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onNewWavetable(false); }, idNewWavetable_);
  file->Append(idNewTextWavetable_, _("&New Text Wavetable\tCTRL+ALT+N"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onNewWavetable(true); }, idNewTextWavetable_);
  file->AppendSeparator();
  file->Append(idOpen_, _("&Open...\tCTRL+O"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { openWavetable(); }, idOpen_);
  file->Append(idSave_, _("&Save\tCTRL+S"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { saveWavetable(); }, idSave_);
  file->Append(idSaveAs_, _("&Save as...\tCTRL+ALT+S"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { saveWavetableAs(); }, idSaveAs_);
  file->AppendSeparator();
  file->Append(idImportSample_, _("Import Sample..."));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onImportSample(); }, idImportSample_);
  file->Append(idExportSample_, _("Export Sample..."));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onExportSample(); }, idExportSample_);
  file->Append(idImportWavetableWav_, _("Import Wavetable WAV..."));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onImportWavetableWav(); }, idImportWavetableWav_);
  file->Append(idExportWavetableWav_, _("Export Wavetable WAV..."));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onExportWavetableWav(); }, idExportWavetableWav_);
  file->AppendSeparator();
  file->Append(wxID_PREFERENCES, _("Preferences..."));
  Bind(wxEVT_MENU, &EditorFrame::onPreferences, this, wxID_PREFERENCES);
  file->AppendSeparator();
  file->Append(idImportText_, _("Import Text file..."));
  Bind(wxEVT_MENU, &EditorFrame::onImportText, this, idImportText_);
  file->Append(idExportText_, _("Export Text file..."));
  Bind(wxEVT_MENU, &EditorFrame::onExportText, this, idExportText_);
  file->AppendSeparator();
  file->Append(wxID_EXIT, "");
  Bind(wxEVT_MENU, &EditorFrame::onExit, this, wxID_EXIT);

  auto* edit = new wxMenu;
  // Named after what they would do by updateCommands, which runs after every
  // change of the history: the edits and their undoing here, the rest where
  // the main window follows the document.
  idUndo_ = wxWindow::NewControlId();
  idRedo_ = wxWindow::NewControlId();
  edit->Append(idUndo_, historyItemLabel(_("Undo"), {}, kUndoAccelerator));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { document_.undo(); }, idUndo_);
  edit->Append(idRedo_, historyItemLabel(_("Redo"), {}, kRedoAccelerator))
      ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL, 'Y'));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { document_.redo(); }, idRedo_);
  document_.addObserver([this](DocumentChange change) {
    if (change == DocumentChange::WAVETABLE_EDITED || change == DocumentChange::SAMPLE_EDITED ||
        change == DocumentChange::WAVETABLE_RESTORED || change == DocumentChange::SAMPLE_RESTORED)
      updateCommands();
  });
  edit->AppendSeparator();
  edit->Append(idSelectAll_, _("Select All\tCTRL-A"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onEdit(EditCommand::SELECT_ALL); }, idSelectAll_);
  edit->Append(idDeselectAll_, _("Deselect All\tESC"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onEdit(EditCommand::DESELECT_ALL); }, idDeselectAll_);
  edit->AppendSeparator();
  edit->Append(wxID_CUT, _("Cut\tCTRL-X"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onEdit(EditCommand::CUT); }, wxID_CUT);
  edit->Append(wxID_COPY, _("Copy\tCTRL-C"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onEdit(EditCommand::COPY); }, wxID_COPY);
  edit->Append(wxID_PASTE, _("Paste\tCTRL-V"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { onEdit(EditCommand::PASTE); }, wxID_PASTE);

  auto* device = new wxMenu;
  device->Append(idScanDevices_, _("Scan Devices"));
  Bind(wxEVT_MENU, &EditorFrame::onScanDevices, this, idScanDevices_);
  device->Append(idUpgradeFirmware_, _("Upgrade Firmware..."));
  Bind(wxEVT_MENU, &EditorFrame::onUpgradeFirmware, this, idUpgradeFirmware_);
  device->Append(idCalibrate_, _("Calibrate CV offsets..."));
  Bind(wxEVT_MENU, &EditorFrame::onCalibrate, this, idCalibrate_);
  device->AppendSeparator();
  device->Append(idBackUp_, _("Back Up Module..."));
  Bind(wxEVT_MENU, &EditorFrame::onBackUpModule, this, idBackUp_);
  device->Append(idRestore_, _("Restore Module..."));
  Bind(wxEVT_MENU, &EditorFrame::onRestoreModule, this, idRestore_);

  auto* help = new wxMenu;
  help->Append(wxID_ABOUT, "");
  Bind(wxEVT_MENU, &EditorFrame::onAbout, this, wxID_ABOUT);

  auto* bar = new wxMenuBar;
  bar->Append(file, _("&File"));
  bar->Append(edit, _("&Edit"));
  bar->Append(device, _("&Device"));
  bar->Append(help, _("&Help"));
  SetMenuBar(bar);
}

void EditorFrame::updateCommands() {
  // The editing commands wait while the sample or the wavetable plays, as
  // the user hears what they edit; the device commands while the module is
  // busy with a job, one at a time.
  const int engine = previewEngine_ ? previewEngine_->state() : ENGINE_STOPPED;
  const bool playing = engine == PREVIEW_SAMPLE || engine == PREVIEW_WAVETABLE;
  const bool free = !deviceBusy_;
  const struct {
    int id;
    bool enabled;
  } commands[] = {
      {idNewWavetable_, !playing},
      {idNewTextWavetable_, !playing},
      {idOpen_, !playing},
      {idImportWavetableWav_, !playing},
      {idExportWavetableWav_, document_.wavetable() != nullptr && !document_.wavetable()->isSpeech()},
      {idSelectAll_, !playing},
      {idDeselectAll_, !playing},
      {wxID_CUT, !playing},
      {wxID_COPY, !playing},
      {wxID_PASTE, !playing},
      // The voice plays snapshots, so undo and redo need not wait for it.
      {idUndo_, document_.history().canUndo()},
      {idRedo_, document_.history().canRedo()},
      {idScanDevices_, free},
      {idCalibrate_, free && deviceState_.connected},
      // A module in its bootloader can still be given a firmware.
      {idUpgradeFirmware_, free && deviceState_.connected},
      // A module in its bootloader keeps no slots.
      {idBackUp_, free && deviceState_.ready()},
      {idRestore_, free && deviceState_.ready()},
      // In sample mode the sample commands wait for a playing preview too.
      {idImportSample_, !(playing && document_.mode() == kSampleMode)},
      {idExportSample_, document_.sample() != nullptr && !(playing && document_.mode() == kSampleMode)},
      // In text mode the text commands wait for a playing preview too.
      {idImportText_, !(playing && document_.mode() == kTextMode)},
      {idExportText_, document_.speechTable() != nullptr && !(playing && document_.mode() == kTextMode)},
  };
  wxMenuBar* bar = GetMenuBar();
  for (const auto& command : commands) bar->Enable(command.id, command.enabled);
  const EditHistory& history = document_.history();
  bar->SetLabel(idUndo_, historyItemLabel(_("Undo"), history.undoLabel(), kUndoAccelerator));
  bar->SetLabel(idRedo_, historyItemLabel(_("Redo"), history.redoLabel(), kRedoAccelerator));
  wavetablePanel_->enableSending(free && deviceState_.ready());
  lyricsPanel_->enableSending(free && deviceState_.ready());
  // The wavetable panel's own menu edits only while the wavetable is silent.
  wavetablePanel_->enableEditing(engine != PREVIEW_WAVETABLE);
  // The sample panel's menu edits only while the sample is silent, and its
  // conversion waits while the wavetable plays.
  samplePanel_->enableEditing(engine != PREVIEW_SAMPLE);
  samplePanel_->enableConversion(engine != PREVIEW_WAVETABLE);
}
