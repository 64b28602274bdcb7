#pragma once
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>

class DeviceWorker;
struct DeviceState;
class wxButton;
class wxGauge;
class wxStaticText;

// Replaces the module's firmware with the blocks of a .syx file: shows the
// installed version, lets the user choose a file and runs the upgrade as one
// job on the device worker, so that the window repaints and the gauge moves
// while the module is flashed. Until the job's last report has arrived the
// dialog refuses to close and to take another file: a module left half
// flashed is worse than a wait.
class FirmwareUpgradeDialog : public wxDialog {
 public:
  // state: what the worker knows of the module now; it gives the version
  // line, which is not updated after an upgrade.
  FirmwareUpgradeDialog(wxWindow* parent, DeviceWorker& worker, const DeviceState& state);
  ~FirmwareUpgradeDialog() override;

  wxButton* selectButton() const { return selectButton_; }
  wxButton* startButton() const { return startButton_; }
  // What the user sees.
  wxString versionText() const;
  wxString fileLabel() const;
  wxString statusText() const;
  wxColour statusColour() const;
  int gaugeValue() const;
  // A job was handed to the worker and its result has not arrived yet.
  bool isUpgrading() const { return upgrading_; }

 private:
  class Reporter;

  void onSelectFile();
  void onStartUpgrade();
  // On the GUI thread, from the running job's reports.
  void showStatus(const wxString& text);
  void showProgress(int percent);
  void finish(bool succeeded);
  // A status longer than the dialog was fitted for widens it rather than
  // being cut off.
  void growToFit();

  DeviceWorker& worker_;
  // Hands the running job's reports to this dialog; null while none runs.
  std::shared_ptr<Reporter> reporter_;
  bool upgrading_ = false;
  wxString filePath_;
  wxStaticText* version_ = nullptr;
  wxStaticText* fileLabel_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxButton* selectButton_ = nullptr;
  wxButton* startButton_ = nullptr;
};
