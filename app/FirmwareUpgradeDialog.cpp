#include "app/FirmwareUpgradeDialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "core/device/FirmwareUpgrade.h"
#include "ports/device/DeviceWorker.h"

namespace {

constexpr int kGap = 5;
constexpr int kBorder = 20;
constexpr int kGaugeRange = 100;

// Digits of the packed version: major, then minor and patch run together.
wxString formatVersion(int version) {
  return wxString::Format("%d.%d%d", (version >> 8) & 0xF, (version >> 4) & 0xF, version & 0xF);
}

wxString translated(const std::string& text) { return wxGetTranslation(wxString::FromUTF8(text)); }

}  // namespace

// The sink of the running job. It is called on the worker's thread and hands
// every report to the dialog's thread; once the dialog is gone it drops them,
// so that nothing queued by a late report can reach a destroyed window.
class FirmwareUpgradeDialog::Reporter : public TransferSink {
 public:
  explicit Reporter(FirmwareUpgradeDialog* dialog) : dialog_(dialog) {}

  void detach() {
    std::lock_guard lock(mutex_);
    dialog_ = nullptr;
  }

  void setStatus(const std::string& text) override {
    post([text](FirmwareUpgradeDialog& d) { d.showStatus(translated(text)); });
  }
  void setProgress(int percent) override {
    post([percent](FirmwareUpgradeDialog& d) { d.showProgress(percent); });
  }
  void logError(const char* file, int line, const char* function, const std::string& text) override {
    // The record keeps where the error was met, on whichever thread it is written.
    post([file, line, function, text](FirmwareUpgradeDialog&) {
      wxLogger(wxLOG_Error, file, line, function, wxLOG_COMPONENT).Log("%s", wxString::FromUTF8(text));
    });
  }
  // The job's last report: the dialog may close once it has arrived.
  void finished(bool succeeded) {
    post([succeeded](FirmwareUpgradeDialog& d) { d.finish(succeeded); });
  }

 private:
  void post(std::function<void(FirmwareUpgradeDialog&)> report) {
    std::lock_guard lock(mutex_);
    // Calls still pending are dropped with the window they were queued for;
    // the lock keeps the window from going while one is being queued.
    if (FirmwareUpgradeDialog* dialog = dialog_) dialog->CallAfter([dialog, report] { report(*dialog); });
  }

  std::mutex mutex_;
  FirmwareUpgradeDialog* dialog_;  // guarded by mutex_
};

FirmwareUpgradeDialog::FirmwareUpgradeDialog(wxWindow* parent, DeviceWorker& worker, const DeviceState& state)
    : wxDialog(parent, wxID_ANY, _("Firmware Upgrade"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      worker_(worker) {
  auto* content = new wxFlexGridSizer(4, 1, kGap, kGap);
  content->AddGrowableCol(0);

  auto* info = new wxFlexGridSizer(3, 2, kGap, kGap);
  info->Add(new wxStaticText(this, wxID_ANY, _("Installed firmware version:")));
  // The bootloader has no version to tell.
  version_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  version_->SetLabelText(state.bootloader ? wxString("n/a\n") : formatVersion(state.firmwareVersion));
  info->Add(version_);
  info->Add(new wxStaticText(this, wxID_ANY, _("New firmware:")));
  fileLabel_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  fileLabel_->SetLabelText("./.");
  info->Add(fileLabel_);
  info->AddSpacer(0);
  selectButton_ = new wxButton(this, wxID_ANY, _("Select file..."));
  info->Add(selectButton_);
  content->Add(info, 1, wxEXPAND | wxALL, kBorder);

  status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  content->Add(status_, 1, wxEXPAND | wxALL, kBorder);
  gauge_ = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
  content->Add(gauge_, 1, wxEXPAND | wxALL, kBorder);
  startButton_ = new wxButton(this, wxID_ANY, _("Start Upgrade"));
  startButton_->Disable();
  content->Add(startButton_, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  SetSizerAndFit(content);
  CentreOnScreen();

  selectButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onSelectFile(); });
  startButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onStartUpgrade(); });
  // Neither the title bar nor Escape may take the window away from a
  // module that is being flashed.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    if (upgrading_ && event.CanVeto())
      event.Veto();
    else
      event.Skip();
  });
  // The dialog has no Cancel button for Escape to press: Escape closes it
  // the way the title bar does, and is refused in the same way.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      Close();
    else
      event.Skip();
  });
}

FirmwareUpgradeDialog::~FirmwareUpgradeDialog() {
  // Only a forced close (the application ending) gets here with a job
  // running; its further reports go nowhere.
  if (reporter_) reporter_->detach();
}

wxString FirmwareUpgradeDialog::versionText() const { return version_->GetLabelText(); }
wxString FirmwareUpgradeDialog::fileLabel() const { return fileLabel_->GetLabelText(); }
wxString FirmwareUpgradeDialog::statusText() const { return status_->GetLabelText(); }
wxColour FirmwareUpgradeDialog::statusColour() const { return status_->GetForegroundColour(); }
int FirmwareUpgradeDialog::gaugeValue() const { return gauge_->GetValue(); }

void FirmwareUpgradeDialog::onSelectFile() {
  if (upgrading_) return;
  wxFileDialog dialog(this, _("Choose a firmware file"), wxEmptyString, wxEmptyString,
                      _("Firmware files (*.syx)|*.syx"), wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  filePath_ = dialog.GetPath();
  fileLabel_->SetLabelText(wxFileName(filePath_).GetFullName());
  startButton_->Enable();
  growToFit();
}

void FirmwareUpgradeDialog::onStartUpgrade() {
  if (upgrading_ || filePath_.empty()) return;
  status_->SetForegroundColour(wxColour("Black"));
  status_->SetLabelText(wxEmptyString);
  gauge_->SetValue(0);
  // Stays disabled until a file is chosen again.
  startButton_->Disable();

  auto reporter = std::make_shared<Reporter>(this);
  const std::string path(filePath_.fn_str());
  const bool accepted = worker_.start([reporter, path](DeviceLink& link, WavetableTransfer&) {
    bool succeeded = false;
    // The dialog stays locked until the job's last report: whatever goes
    // wrong, that report must come.
    try {
      succeeded = FirmwareUpgrade(link, reporter.get()).run(path) == FirmwareUpgrade::Result::Finished;
    } catch (const std::exception& e) {
      reporter->setStatus(std::string("Error: ") + e.what());
    }
    reporter->finished(succeeded);
  });
  if (!accepted) {
    // Nothing was sent: the same file may be tried again once the worker is free.
    status_->SetForegroundColour(wxColour("Red"));
    showStatus(_("Error: the module is busy with another operation; try again when it has ended"));
    startButton_->Enable();
    return;
  }
  reporter_ = std::move(reporter);
  upgrading_ = true;
  selectButton_->Disable();
}

void FirmwareUpgradeDialog::showStatus(const wxString& text) {
  status_->SetLabelText(text);
  growToFit();
  status_->Refresh();
}

void FirmwareUpgradeDialog::showProgress(int percent) { gauge_->SetValue(std::clamp(percent, 0, kGaugeRange)); }

void FirmwareUpgradeDialog::finish(bool succeeded) {
  reporter_.reset();
  upgrading_ = false;
  selectButton_->Enable();
  if (succeeded) {
    // The transfer's progress ends at the last block; bytes after it are
    // not sent, and a finished upgrade has taken the whole file.
    gauge_->SetValue(kGaugeRange);
  } else {
    status_->SetForegroundColour(wxColour("Red"));
    status_->Refresh();
  }
}

void FirmwareUpgradeDialog::growToFit() {
  const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
  const wxSize now = GetSize();
  if (needed.x > now.x || needed.y > now.y) SetSize(wxSize(std::max(needed.x, now.x), std::max(needed.y, now.y)));
  Layout();
}
