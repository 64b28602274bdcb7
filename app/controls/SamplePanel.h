#pragma once
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>

#include "core/dsp/S2WRegistry.h"
#include "core/view/SampleEditor.h"

class BackgroundConversion;
class Document;
class Sample;
class WaveDisplay;
class wxButton;
class wxChoice;
class wxGauge;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;
class wxTextCtrl;
struct PreviewControls;

// The sample editor of the main window: the document's current recording on
// a wave display with a scroll bar, the conversion markers around its sound,
// a context menu of edits, and the Algorithm, Length and Count settings with
// which Mark and Build turn the marked stretch into the document's
// wavetable. The panel edits the document's sample in place through the
// document and never owns it.
//
// A conversion runs on a thread of the panel with a gauge and a Cancel
// button in the panel, so that the window stays alive through a minute of
// recording. It works on a copy of the recording; its table arrives in the
// document only if it was not cancelled and nothing replaced the sample, the
// wavetable or the mode meanwhile.
class SamplePanel : public wxPanel {
 public:
  // The preview's region is written into controls, which the voice reads.
  SamplePanel(wxWindow* parent, PreviewControls& controls, Document& document);
  ~SamplePanel() override;

  // Reads a WAV file for the document. On failure the user is told why and
  // null comes back; of a file with several channels the user chooses one,
  // or their mix.
  std::unique_ptr<Sample> importSample(const wxString& path);
  // Places the conversion markers around the recording's sound.
  void markSound();
  // Converts the marked stretch with the current settings; the table is
  // named `name`, or after the current table when name is empty. Its table
  // starts a new history, as an imported one; Build's table replaces the
  // current one as an edit that can be undone.
  void convert(const std::string& name = {});
  bool converting() const { return job_ != nullptr; }
  // Stops a running conversion; the current wavetable stays as it was.
  void cancelConversion();

  // The context menu's commands; off while the sample preview plays.
  void enableEditing(bool on);
  // Mark and Build; off while the wavetable preview plays.
  void enableConversion(bool on);

  // The edit commands, which the main window's Edit menu reaches too.
  void selectAll();
  void deselectAll();
  void cut();
  void copy();
  void paste();

  WaveDisplay* display() const { return display_; }
  wxMenu* contextMenu() const { return menu_.get(); }
  wxChoice* algorithmChoice() const { return algorithm_; }
  wxChoice* lengthChoice() const { return length_; }
  wxTextCtrl* countField() const { return count_; }
  wxButton* markButton() const { return mark_; }
  wxButton* buildButton() const { return build_; }
  wxGauge* conversionGauge() const { return gauge_; }
  wxButton* cancelButton() const { return cancel_; }
  const SampleEditor& editor() const { return *editor_; }

  // What the panel asks of the main window; a hook left empty does nothing.
  // The user pressed on the display: the sample becomes the preview source.
  std::function<void()> onDisplayPressed;
  // The menu's Import... (empty path: ask for one) and a file dropped here.
  std::function<void(const wxString& path)> onImport;
  // The menu's Export...
  std::function<void()> onExport;

 private:
  void createControls();
  void createContextMenu();
  void bindEvents();
  // Shows the document's recording, or resets the panel for none.
  void showSample(Sample* sample);
  void updateEnabling();
  // The display repaints and the preview plays the stretch now marked.
  void showEdit();
  void showScrollPosition(int offset, int maxOffset);
  void showView();
  int waveLength() const;
  void startConversion(const std::string& name, bool undoable);
  // Worker reports, on the GUI thread; `job` tells a stale report from the current one.
  void showConversionProgress(unsigned job, int percent);
  void finishConversion(unsigned job);

  void onDisplayLeftDown(wxMouseEvent& event);
  void onScrollBar(wxScrollEvent& event);

  PreviewControls& controls_;
  Document& document_;
  int observer_ = 0;
  WaveDisplay* display_ = nullptr;
  std::unique_ptr<SampleEditor> editor_;  // drives display_'s model
  wxScrollBar* scrollBar_ = nullptr;
  wxChoice* algorithm_ = nullptr;
  wxChoice* length_ = nullptr;
  wxTextCtrl* count_ = nullptr;
  wxButton* mark_ = nullptr;
  wxButton* build_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxButton* cancel_ = nullptr;
  std::unique_ptr<wxMenu> menu_;
  bool editingAllowed_ = true;
  bool conversionAllowed_ = true;

  // The conversions, created once for the editor's lifetime; the job after
  // them, so that it ends before they go.
  S2WRegistry registry_;
  std::unique_ptr<BackgroundConversion> job_;
  unsigned jobNumber_ = 0;
  std::string jobName_;  // empty: the current table's name
  bool jobUndoable_ = false;
};
