/*
 * Joins a wave display, its editor, a scroll bar and conversion controls into one panel that
 * follows the document's sample. Edits run through the editor, after which the panel republishes
 * the preview region and repaints. A conversion hands a copy of the sample to a background job,
 * whose reports are queued back to the GUI thread and checked against the current job number
 * before a table reaches the document. Whether job_ is set is the state they share: it blocks a
 * second conversion, disables the context menu and shows the gauge, so outside the destructor each
 * change of it is followed by updateEnabling().
 */
#include "app/controls/SamplePanel.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

#include "app/FileErrorReports.h"
#include "app/controls/ControlSizing.h"
#include "app/controls/WaveDisplay.h"
#include "core/document/Document.h"
#include "core/dsp/BackgroundConversion.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

namespace {

// Controls take the toolkit's own height (see atLeastBestSize).
constexpr int kControlHeight = wxDefaultCoord;
constexpr int kGap = 5;
// The scroll bar's thumb and page, in the units of the display's offset.
constexpr int kScrollThumb = 64;
constexpr int kScrollPage = 32;
// The Length choice is filled from this array in order, and waveLength() uses the selected index
// to look the value up again, so selection 2 means 128.
constexpr int kWaveLengths[] = {32, 64, 128, 256, 512, 1024};

}  // namespace

// The order of the steps matters. createControls() makes the display and the editor that the later
// steps bind to, and createContextMenu() must come before the first showSample(), because that
// reaches updateEnabling(), which walks the menu's items.
SamplePanel::SamplePanel(wxWindow* parent, PreviewControls& controls, Document& document)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(650, 200)), controls_(controls), document_(document) {
  createControls();
  createContextMenu();
  bindEvents();
  // Edits go to the document, which marks them unsaved and lets the voice
  // hear them; another recording from anywhere is shown here. A conversion
  // under way belongs to what was current when it started.
  editor_->onBeforeEdit = [this](const SampleEdit& edit) { document_.recordSample(edit); };
  editor_->onEdited = [this] { document_.sampleEdited(); };
  observer_ = document_.addObserver([this](DocumentChange change) {
    // These three changes make the result of a running conversion unwanted. The table of a
    // finished conversion also comes through here, but finishConversion() has cleared job_ by
    // then, so the cancel returns at once.
    if (change == DocumentChange::SAMPLE || change == DocumentChange::WAVETABLE || change == DocumentChange::MODE)
      cancelConversion();
    if (change == DocumentChange::SAMPLE) showSample(document_.sample());
    // The editor is told that the sample it already shows has changed, rather than being given a
    // sample again. The view is refreshed as well, since the restored recording may have another
    // length.
    if (change == DocumentChange::SAMPLE_RESTORED) {
      editor_->showChanged();
      showEdit();
      showView();
    }
  });
  showSample(document_.sample());
  // 650 by 200 is the floor; the sizer's own minimum wins wherever it is larger, as it can be with
  // long translated labels or a big font.
  const wxSize needed = GetSizer()->GetMinSize();
  SetMinSize(wxSize(std::max(650, needed.x), std::max(200, needed.y)));
}

SamplePanel::~SamplePanel() {
  // The job's thread ends before the conversions it runs go.
  job_.reset();
  // The observer's callback captures this panel, so it has to be taken off the document before the
  // panel is gone.
  document_.removeObserver(observer_);
}

void SamplePanel::createControls() {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Sample editor:"));
  wxWindow* inside = box->GetStaticBox();
  display_ = new WaveDisplay(inside);
  // The editor works directly on the display's model, so the display must be created first.
  editor_ = std::make_unique<SampleEditor>(display_->model());
  scrollBar_ = new wxScrollBar(inside, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);

  wxArrayString algorithms;
  // Entry i of the list is algorithm i of the registry, which lets startConversion() pass the
  // selection to registry_.algorithm() as it is.
  for (int i = 0; i < S2WRegistry::kSize; ++i) algorithms.Add(S2WRegistry::name(i));
  algorithm_ = new wxChoice(inside, wxID_ANY, wxDefaultPosition, wxSize(100, kControlHeight), algorithms);
  algorithm_->SetToolTip(_("Set the algorithm to convert a sample to a wavetable."));
  algorithm_->SetSelection(0);
  wxArrayString lengths;
  for (int n : kWaveLengths) lengths.Add(wxString::Format("%i", n));
  length_ = new wxChoice(inside, wxID_ANY, wxDefaultPosition, wxSize(60, kControlHeight), lengths);
  length_->SetToolTip(_("Set the desired waves lengths in samples."));
  length_->SetSelection(0);
  count_ = new wxTextCtrl(inside, wxID_ANY, "0", wxDefaultPosition, wxSize(50, kControlHeight));
  count_->SetToolTip(_("Set the wavetable desired number of waves. 0 lets the algorithm decide."));
  mark_ = new wxButton(inside, wxID_ANY, _("Mark"), wxDefaultPosition, wxSize(60, kControlHeight));
  mark_->SetToolTip(_("Set the conversion markers at the beginning and at the end of the sample."));
  build_ = new wxButton(inside, wxID_ANY, _("Build"), wxDefaultPosition, wxSize(60, kControlHeight));
  build_->SetToolTip(_("Convert a sample extract to a wavetable."));
  // Shown only while a conversion runs.
  gauge_ = new wxGauge(inside, wxID_ANY, 100, wxDefaultPosition, wxSize(120, kControlHeight),
                       wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "conversion_gauge");
  cancel_ = new wxButton(inside, wxID_ANY, _("Cancel"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                         wxDefaultValidator, "cancel_conversion");
  cancel_->SetToolTip(_("Stop the conversion and keep the current wavetable."));

  // One row: each label before its control, then the buttons, then the
  // conversion's progress at the far end.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const std::pair<wxString, wxWindow*> labelled[] = {
      {_("Algorithm:"), algorithm_}, {_("Length:"), length_}, {_("Count:"), count_}};
  for (const auto& [label, control] : labelled) {
    row->Add(new wxStaticText(inside, wxID_ANY, label), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kGap);
    atLeastBestSize(control);
    row->Add(control, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 2 * kGap);
  }
  for (wxWindow* button : {mark_, build_}) {
    atLeastBestSize(button);
    row->Add(button, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kGap);
  }
  row->AddStretchSpacer();
  row->Add(gauge_, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kGap);
  row->Add(cancel_, 0, wxALIGN_CENTRE_VERTICAL);
  gauge_->Hide();
  cancel_->Hide();

  // Only the first row grows, so extra height goes to the display while the scroll bar and the row
  // of settings keep theirs.
  auto* grid = new wxFlexGridSizer(3, 1, kGap, kGap);
  grid->AddGrowableRow(0);
  grid->AddGrowableCol(0);
  grid->Add(display_, 1, wxEXPAND);
  grid->Add(scrollBar_, 0, wxEXPAND);
  grid->Add(row, 0, wxEXPAND);
  box->Add(grid, 1, wxEXPAND);
  SetSizer(box);
}

void SamplePanel::createContextMenu() {
  menu_ = std::make_unique<wxMenu>();
  // Adds one menu item and binds its action. The id is read back from the appended item because
  // the menu replaces wxID_ANY with a generated id; binding to wxID_ANY itself would make the
  // action answer every menu command that reaches the panel.
  auto command = [this](int id, const wxString& label, std::function<void()> action) {
    const int itemId = menu_->Append(id, label)->GetId();
    Bind(
        wxEVT_MENU, [action](wxCommandEvent&) { action(); }, itemId);
  };
  // Builds the action for one kind of gain. The kind is captured by value, since the action runs
  // long after this call has returned. When applyGain() returns false there is nothing new to
  // publish or repaint.
  const auto gain = [this](SampleGain g) {
    return [this, g] {
      if (editor_->applyGain(g)) showEdit();
    };
  };
  command(wxID_SELECTALL, _("Select all"), [this] { selectAll(); });
  command(wxID_ANY, _("Deselect all"), [this] { deselectAll(); });
  menu_->AppendSeparator();
  command(wxID_CUT, _("Cut"), [this] { cut(); });
  command(wxID_COPY, _("Copy"), [this] { copy(); });
  command(wxID_PASTE, _("Paste"), [this] { paste(); });
  menu_->AppendSeparator();
  command(wxID_ANY, _("Trim"), [this] {
    // A true result means that the view has to follow too, so the scroll bar is set again; cut()
    // and paste() use the same pattern.
    if (editor_->trim()) showView();
    showEdit();
  });
  command(wxID_ANY, _("Normalize"), gain(SampleGain::NORMALIZE));
  command(wxID_ANY, _("Noise gate"), gain(SampleGain::NOISE_GATE));
  menu_->AppendSeparator();
  command(wxID_ANY, _("Fade in"), gain(SampleGain::FADE_IN));
  command(wxID_ANY, _("Fade out"), gain(SampleGain::FADE_OUT));
  menu_->AppendSeparator();
  // Handled here, so that they never reach the main window's handlers of
  // the same stock ids, which open and save wavetables.
  command(wxID_OPEN, _("Import..."), [this] {
    if (onImport) onImport(wxString());
  });
  command(wxID_SAVE, _("Export..."), [this] {
    if (onExport) onExport();
  });
}

void SamplePanel::bindEvents() {
  // The display does not bind the left press itself. The panel takes it and passes it on in
  // onDisplayLeftDown(), so that it can add its own steps after the display's.
  display_->Bind(wxEVT_LEFT_DOWN, &SamplePanel::onDisplayLeftDown, this);
  // The display sends its offset as the event's integer and its largest offset as the extra long.
  display_->Bind(EVT_WAVEDISPLAY_SCROLL,
                 [this](wxCommandEvent& e) { showScrollPosition(e.GetInt(), static_cast<int>(e.GetExtraLong())); });
  // Dragged markers and selections change what the preview plays.
  display_->Bind(EVT_WAVEDISPLAY_MARKER, [this](wxCommandEvent&) { editor_->publishRegion(controls_); });
  display_->Bind(EVT_WAVEDISPLAY_RANGE, [this](wxCommandEvent&) { editor_->publishRegion(controls_); });
  display_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { PopupMenu(menu_.get()); });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { PopupMenu(menu_.get()); });
  // Every way of moving the bar moves the view, so that the two never disagree.
  for (const wxEventTypeTag<wxScrollEvent>& type :
       {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_CHANGED}) {
    scrollBar_->Bind(type, &SamplePanel::onScrollBar, this);
  }
  mark_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { markSound(); });
  // Build gives no name, so the new table takes the current table's name, and it asks for a step
  // that can be undone.
  build_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { startConversion({}, true); });
  cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancelConversion(); });
  // A WAV file dropped anywhere on the panel is imported.
  for (wxWindow* target : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(display_)}) {
    target->DragAcceptFiles(true);
    target->Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
      // Of several files dropped together the first is imported and the others are ignored.
      if (e.GetNumberOfFiles() > 0 && onImport) onImport(e.GetFiles()[0]);
    });
  }
}

// --- The recording ------------------------------------------------------------------

std::unique_ptr<Sample> SamplePanel::importSample(const wxString& path) {
  auto sample = std::make_unique<Sample>(std::string(path.fn_str()));
  const int code = sample->readWav();
  if (code != kWavOk) {
    reportWaveError(code, this);
    return nullptr;
  }
  auto choice = Sample::ChannelChoice::LEFT;
  if (sample->channelCount > 1) {
    // The order must match the cases below: 0 is the mix, 1 the left channel and 2 the right. Left
    // needs no case, because it is the preset choice, and a cancelled dialog returns -1 and so
    // ends there too.
    const wxString choices[] = {_("Mono mix"), _("Left"), _("Right")};
    // Cancel keeps the left channel, as the file's first one.
    switch (wxGetSingleChoiceIndex(_("Sample is stereo. Which channel has to be imported?"), _("Wave editor"),
                                   static_cast<int>(std::size(choices)), choices, this)) {
      case 0:
        choice = Sample::ChannelChoice::MONO_MIX;
        break;
      case 2:
        choice = Sample::ChannelChoice::RIGHT;
        break;
      default:
        break;
    }
  }
  sample->keepOneChannel(choice);
  return sample;
}

void SamplePanel::showSample(Sample* sample) {
  editor_->show(sample);
  // Without a recording the settings return to their defaults. ChangeValue() sets the text without
  // sending a text event, unlike SetValue().
  if (!sample) {
    count_->ChangeValue("0");
    length_->SetSelection(0);
  }
  editor_->publishRegion(controls_);
  updateEnabling();
  showView();
}

void SamplePanel::markSound() {
  if (!editor_->sample()) return;
  editor_->markSound();
  showEdit();
}

void SamplePanel::showEdit() {
  editor_->publishRegion(controls_);
  display_->Refresh(false);
}

// --- Conversion ----------------------------------------------------------------------

int SamplePanel::waveLength() const {
  // With nothing selected the first length, 32, is used, so the lookup never gets a negative
  // index.
  const int item = length_->GetSelection();
  return kWaveLengths[item == wxNOT_FOUND ? 0 : item];
}

void SamplePanel::convert(const std::string& name) { startConversion(name, false); }

// Gathers every setting on the GUI thread before the job starts, so the job reads no controls. A
// call without a sample or during another conversion is ignored without a message.
void SamplePanel::startConversion(const std::string& name, bool undoable) {
  Sample* sample = editor_->sample();
  if (!sample || job_) return;
  const int count = SampleEditor::waveCountOf(count_->GetValue().utf8_string());
  // The result is checked before the copy is made: markers at 1000 and 1000, or a stop at 900
  // after a start at 1000, end the call here without the cost of a clone.
  const S2WParams params = editor_->conversionParams(waveLength(), count);
  // Markers on one spot or crossed enclose nothing to convert.
  if (params.stop <= params.start) return;
  // The thread gets its own copy, so the document may change or drop its sample while the
  // conversion reads. A failed copy is reported as lack of memory and leaves no job behind.
  std::unique_ptr<const Sample> copy = sample->clone();
  if (!copy) {
    reportWaveError(kWavNoMemory, this);
    return;
  }
  const int item = algorithm_->GetSelection();
  // Each job gets a new number, and its hooks carry it. If job 3 is cancelled and job 4 started, a
  // report of job 3 still waiting in the event queue arrives with 3, differs from jobNumber_ and
  // is dropped.
  const unsigned number = ++jobNumber_;
  BackgroundConversion::Hooks hooks;
  // The hooks must not touch controls directly, since they serve the job's thread. CallAfter()
  // queues the work for the GUI thread, where job_ and the gauge may be used.
  hooks.progress = [this, number](int percent) {
    CallAfter([this, number, percent] { showConversionProgress(number, percent); });
  };
  hooks.finished = [this, number] { CallAfter([this, number] { finishConversion(number); }); };
  // Kept in the panel because finishConversion() needs them only later, when the queued report
  // arrives.
  jobName_ = name;
  jobUndoable_ = undoable;
  gauge_->SetValue(0);
  job_ = std::make_unique<BackgroundConversion>(registry_.algorithm(item == wxNOT_FOUND ? 0 : item), std::move(copy),
                                                params, std::move(hooks));
  updateEnabling();
}

void SamplePanel::cancelConversion() {
  if (!job_) return;
  // Waits for the thread, which stops at its next step; what it reported
  // meanwhile is recognised as stale.
  job_.reset();
  updateEnabling();
}

void SamplePanel::showConversionProgress(unsigned job, int percent) {
  // The number rules out an earlier job. The test of job_ is needed as well, because cancelling
  // clears job_ but leaves jobNumber_ as it was until the next start.
  if (job == jobNumber_ && job_) gauge_->SetValue(percent);
}

void SamplePanel::finishConversion(unsigned job) {
  if (job != jobNumber_ || !job_) return;
  // The result is taken before the job is destroyed, and the job is destroyed before the document
  // is touched. The panel is therefore idle again when the document's change notice comes back to
  // its observer.
  std::unique_ptr<Wavetable> table = job_->takeResult();
  job_.reset();
  updateEnabling();
  if (!table) return;
  // A stretch shorter than one wave gives an empty table, which would only
  // throw away the current one.
  if (table->header.waveCount == 0) {
    wxMessageBox(_("The marked stretch is too short for one wave."), _("Wave editor"), wxOK | wxICON_INFORMATION, this);
    return;
  }
  // A name given to convert() comes first, then that of the current table. With neither, the table
  // keeps the name it came with.
  if (!jobName_.empty()) {
    table->setName(jobName_);
  } else if (Wavetable* current = document_.wavetable()) {
    table->setName(current->nameString());
  }
  if (jobUndoable_) {
    document_.replaceWavetable("Build", std::move(table));
  } else {
    document_.setWavetable(std::move(table));
  }
}

// --- Enabling --------------------------------------------------------------------------

void SamplePanel::enableEditing(bool on) {
  editingAllowed_ = on;
  updateEnabling();
}

void SamplePanel::enableConversion(bool on) {
  conversionAllowed_ = on;
  updateEnabling();
}

// Derives the whole enabled state from the two permissions, the job and the sample, so it can be
// called after any of them changes and in any order. Import and Export follow the same rule as the
// edits, since they are items of the same menu.
void SamplePanel::updateEnabling() {
  // While a conversion runs the recording it reads stays as the user sees it.
  const bool idle = !job_;
  for (wxMenuItem* item : menu_->GetMenuItems()) {
    if (!item->IsSeparator()) item->Enable(editingAllowed_ && idle);
  }
  const bool canConvert = conversionAllowed_ && idle && editor_->sample() != nullptr;
  mark_->Enable(canConvert);
  build_->Enable(canConvert);
  // The row is laid out again only when the visibility really changes. Hidden controls take no
  // room in a sizer, so without the new layout the gauge and the button would appear without a
  // proper place.
  if (gauge_->IsShown() != !idle) {
    gauge_->Show(!idle);
    cancel_->Show(!idle);
    gauge_->GetContainingSizer()->Layout();
  }
}

// --- Edit commands -------------------------------------------------------------------

void SamplePanel::selectAll() {
  editor_->selectAll();
  showEdit();
}

void SamplePanel::deselectAll() {
  editor_->deselectAll();
  showEdit();
}

void SamplePanel::copy() { editor_->copy(); }

void SamplePanel::cut() {
  if (editor_->cut()) showView();
  showEdit();
}

void SamplePanel::paste() {
  if (editor_->paste()) showView();
  showEdit();
}

// --- View -------------------------------------------------------------------------------

void SamplePanel::showScrollPosition(int offset, int maxOffset) {
  // The range reaches one thumb past the largest offset, so that the bar
  // can show the end of the recording.
  scrollBar_->SetScrollbar(offset, kScrollThumb, maxOffset + kScrollThumb, kScrollPage);
}

void SamplePanel::showView() {
  // A new length moves the view without a scroll event of the display.
  showScrollPosition(static_cast<int>(display_->offset()), static_cast<int>(display_->maxOffset()));
  display_->Refresh(false);
}

// The display handles the press first, so that the hook runs with the marker or selection already
// picked up. The focus moves to the display last.
void SamplePanel::onDisplayLeftDown(wxMouseEvent& event) {
  display_->onLeftDown(event);
  if (onDisplayPressed) onDisplayPressed();
  display_->SetFocus();
}

// The bar's position is used as the offset without scaling. With a largest offset of 1000 the
// range is 1064 and the thumb 64, so the bar stops at 1000, exactly the last valid offset.
void SamplePanel::onScrollBar(wxScrollEvent& event) {
  display_->setOffset(static_cast<float>(event.GetPosition()));
  display_->Refresh(false);
}
