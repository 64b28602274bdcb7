/*
 * Builds the wavetable editing panel and keeps its controls, the editor and the document in step.
 * User actions arrive as wx events and go to the editor, which works on the display's model and
 * reports each edit through two hooks that pass it on to the document. Changes from elsewhere come
 * back through the document observer, which refills the controls from the table. Repainting is not
 * automatic, so the code here requests it after changing the model. The controls have to exist
 * before events and hooks are attached, and the observer has to be removed before the panel dies.
 */
#include "app/controls/WavetablePanel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/document/Document.h"
#include "core/dsp/WavetableOperations.h"
#include "core/voice/PreviewControls.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "app/FileErrorReports.h"
#include "app/controls/ControlSizing.h"
#include "app/controls/WaveDisplay.h"

namespace {

// Limits typing in the name box to the size of the header's field. Counting characters is enough
// because narrowName makes exactly one byte of each.
constexpr int kNameLength = sizeof(WavetableHeader::name);
// Controls take the toolkit's own height (see atLeastBestSize).
constexpr int kControlHeight = wxDefaultCoord;
constexpr int kGap = 5;
// Holds only until a table is shown; from then on the editor's stepsLimit() sets the range.
constexpr int kInitialStepsLimit = 100;
// The scroll bar's thumb and page, in the units of the display's offset.
constexpr int kScrollThumb = 64;
// Half the thumb, so a page step keeps half of the previous thumb span in view.
constexpr int kScrollPage = 32;
constexpr int kBitcrushDefault = 8;
// Has to stay above -1, which wxGetNumberFromUser returns on cancel, since askAndBitcrush
// recognises a cancel by a result below this minimum.
constexpr int kBitcrushMin = 1;
constexpr int kBitcrushMax = 15;

// The Quality choice's items, in the order the preview voice numbers them.
constexpr int kQualitySmoothItem = 0;
constexpr int kQualityHarshItem = 1;
constexpr int kQualityBrutalItem = 2;

// Harsh leaves the switch and shares the final return, so a value outside the three enumerators
// also selects the Harsh item.
int qualityItem(Quality quality) {
  switch (quality) {
    case Quality::Smooth:
      return kQualitySmoothItem;
    case Quality::Brutal:
      return kQualityBrutalItem;
    case Quality::Harsh:
      break;
  }
  return kQualityHarshItem;
}

// The inverse of qualityItem for the three items. Any other number, including wxNOT_FOUND, becomes
// Harsh.
Quality qualityOfItem(int item) {
  if (item == kQualitySmoothItem) return Quality::Smooth;
  if (item == kQualityBrutalItem) return Quality::Brutal;
  return Quality::Harsh;
}

// The header keeps one byte per character: characters beyond Latin-1 are
// stored as '?', so that a name never loses its length.
std::string narrowName(const wxString& text) {
  std::string name;
  // The test is on the code point: U+00E9 is below 0x100 and is kept as the byte 0xE9, while
  // U+20AC is above it and becomes '?'.
  for (wxUniChar c : text) name.push_back(c.GetValue() < 0x100 ? static_cast<char>(c.GetValue()) : '?');
  return name;
}

// Latin-1 maps each byte to the code point of the same number, so this undoes narrowName. Reading
// the bytes as UTF-8 would reject most names with accented letters.
wxString wideName(const char* name) { return wxString(name, wxConvISO8859_1); }

}  // namespace

WavetablePanel::WavetablePanel(wxWindow* parent, PreviewControls& controls, Document& document)
    : wxPanel(parent), controls_(controls), document_(document) {
  // Has to run first: bindEvents dereferences the controls and the hooks below are set on editor_,
  // all of which are null until now.
  createControls();
  createContextMenu();
  bindEvents();
  // Edits go to the document, which records them for undo, marks them
  // unsaved and lets the voice hear them; a new table from anywhere is shown
  // here, and so is one that undo or redo changed.
  editor_->onBeforeEdit = [this](const TableEdit& edit) { document_.recordWavetable(edit); };
  editor_->onEdited = [this](bool voiceHears) { document_.wavetableEdited(voiceHears); };
  // The lambda captures this, so the returned id is kept for the destructor to unregister it.
  observer_ = document_.addObserver([this](DocumentChange change) {
    // WAVETABLE can bring a different table object or none, so the pointer is fetched again from
    // the document. WAVETABLE_RESTORED means the same object changed in place, so the editor's own
    // pointer still holds.
    if (change == DocumentChange::WAVETABLE) showWavetable(document_.wavetable());
    if (change == DocumentChange::WAVETABLE_RESTORED) showChangedTable();
  });
  // With the toolkit's natural control sizes the row of controls can need
  // more than 650 pixels; the panel never gets so narrow that Send is cut off.
  const wxSize needed = GetSizer()->GetMinSize();
  // 650 by 200 is a floor for each dimension separately: a need of 700 by 180 gives a minimum of
  // 700 by 200.
  SetMinSize(wxSize(std::max(650, needed.x), std::max(200, needed.y)));
}

// Without this, the document's next notice would call into a destroyed panel.
WavetablePanel::~WavetablePanel() { document_.removeObserver(observer_); }

void WavetablePanel::createControls() {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Wavetable editor:"));
  wxWindow* inside = box->GetStaticBox();
  display_ = new WaveDisplay(inside);
  // The editor works on the model inside display_, so the display has to be created first. On
  // destruction editor_ goes as a member before the base class deletes the child windows, so the
  // model outlives it.
  editor_ = std::make_unique<WavetableEditor>(display_->model());
  scrollBar_ = new wxScrollBar(inside, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);

  const wxSize small(40, kControlHeight);
  // wxST_NO_AUTORESIZE keeps the boxes at their given width when SetLabel puts in a longer number.
  const long boxedText = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_SIMPLE;
  name_ = new wxTextCtrl(inside, wxID_ANY, _("New"), wxDefaultPosition, wxSize(120, kControlHeight));
  name_->SetMaxLength(kNameLength);
  name_->SetToolTip(_("Set the name of the wavetable."));
  count_ = new wxStaticText(inside, wxID_ANY, "0", wxDefaultPosition, small, boxedText);
  count_->SetToolTip(_("Show the wavetable number of waves."));
  length_ = new wxStaticText(inside, wxID_ANY, "0", wxDefaultPosition, small, boxedText);
  length_->SetToolTip(_("Show the waves lengths in samples."));
  steps_ = new wxSpinCtrl(inside, wxID_ANY, "0", wxDefaultPosition, wxSize(60, kControlHeight), wxSP_ARROW_KEYS, 0,
                          kInitialStepsLimit, 0);
  steps_->SetToolTip(_("Define the number of sections for step travel."));
  // The order has to match the kQuality...Item constants, because the item's index is what gets
  // stored for the voice and turned into a Quality.
  const wxString qualities[] = {_("Smooth"), _("Harsh"), _("Brutal")};
  quality_ = new wxChoice(inside, wxID_ANY, wxDefaultPosition, wxSize(80, kControlHeight), 3, qualities);
  quality_->SetToolTip(_("Set the playback quality."));
  // Filled and enabled by the library of the module's slots once it knows them.
  const wxString noSlot[] = {wxString()};
  destination_ = new wxChoice(inside, wxID_ANY, wxDefaultPosition, wxSize(150, kControlHeight), 1, noSlot);
  destination_->SetToolTip(_("Set the wavetable slot."));
  send_ = new wxButton(inside, wxID_ANY, _("Send"), wxDefaultPosition, wxSize(60, kControlHeight));
  send_->SetToolTip(_("Transfer the wavetable."));
  send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The item's index is passed on as the slot number, so the labels given to setDestinations
    // have to be in slot order.
    const int slot = destination_->GetSelection();
    if (document_.wavetable() && slot != wxNOT_FOUND && onSend) onSend(slot);
  });

  // Labels above their controls; the empty column between the table's own
  // controls and the slot controls takes the spare width.
  const wxString labels[] = {_("Name:"),    _("Count:"), _("Length:"),      _("Steps:"),
                             _("Quality:"), wxString(),  _("Destination:"), wxString()};
  // Paired with labels by index. Index 5 is empty in both arrays and is the stretching column;
  // index 7 has no label but holds Send.
  wxWindow* const row[] = {name_, count_, length_, steps_, quality_, nullptr, destination_, send_};
  constexpr int kStretchColumn = 5;
  auto* grid = new wxFlexGridSizer(2, std::size(row), kGap, kGap);
  // The grid fills row by row, eight labels and then eight controls. Each entry has to add exactly
  // one item, hence the spacers: leaving one out would shift all later cells by a column.
  for (const wxString& label : labels) {
    if (label.empty()) {
      grid->AddSpacer(0);
    } else {
      grid->Add(new wxStaticText(inside, wxID_ANY, label), 0, wxALIGN_BOTTOM);
    }
  }
  for (wxWindow* control : row) {
    if (control) {
      atLeastBestSize(control);
      grid->Add(control, 0, wxALIGN_CENTRE_VERTICAL);
    } else {
      grid->AddSpacer(0);
    }
  }
  grid->AddGrowableCol(kStretchColumn);

  quality_->SetSelection(kQualitySmoothItem);
  destination_->SetSelection(0);
  // Both stay off until enableSending(true).
  destination_->Disable();
  send_->Disable();

  box->Add(display_, 1, wxEXPAND);
  box->Add(scrollBar_, 0, wxEXPAND);
  box->Add(grid, 0, wxEXPAND | wxTOP, kGap);
  SetSizer(box);
}

void WavetablePanel::createContextMenu() {
  menu_ = std::make_unique<wxMenu>();
  auto command = [this](int id, const wxString& label, std::function<void()> action) {
    // For wxID_ANY, Append picks a fresh id, so the id is read back from the item. Binding with
    // wxID_ANY itself would match every menu command, including Open and Save, which have to pass
    // through to the main window.
    const int itemId = menu_->Append(id, label)->GetId();
    Bind(
        wxEVT_MENU, [action](wxCommandEvent&) { action(); }, itemId);
  };
  command(wxID_SELECTALL, _("Select all"), [this] { selectAll(); });
  command(wxID_ANY, _("Deselect all"), [this] { deselectAll(); });
  menu_->AppendSeparator();
  // The voice plays its own snapshot of the table, so an edit never has to
  // wait for it, whenever a key comes.
  command(wxID_CUT, _("Cut"), [this] { cutWaves(); });
  command(wxID_COPY, _("Copy"), [this] { copyWaves(); });
  command(wxID_PASTE, _("Paste"), [this] { pasteWaves(); });
  menu_->AppendSeparator();
  command(wxID_ANY, _("Normalize wavetable"), [this] { runOperation(WaveOperation::NORMALIZE_TABLE); });
  command(wxID_ANY, _("Normalize all waves"), [this] { runOperation(WaveOperation::NORMALIZE_WAVES); });
  menu_->AppendSeparator();
  command(wxID_ANY, _("Align phases"), [this] { runOperation(WaveOperation::ALIGN_PHASES); });
  menu_->AppendSeparator();
  command(wxID_ANY, _("Bitcrush..."), [this] { askAndBitcrush(); });
  command(wxID_ANY, _("Compress"), [this] { runOperation(WaveOperation::COMPRESS); });
  command(wxID_ANY, _("Smooth"), [this] { runOperation(WaveOperation::SMOOTH); });
  menu_->AppendSeparator();
  // Not handled here: the command travels up to the main window.
  menu_->Append(wxID_OPEN, _("Open..."));
  menu_->Append(wxID_SAVE, _("Save..."));
}

void WavetablePanel::bindEvents() {
  display_->Bind(wxEVT_LEFT_DOWN, &WavetablePanel::onDisplayLeftDown, this);
  display_->Bind(EVT_WAVEDISPLAY_SCROLL, &WavetablePanel::onDisplayScroll, this);
  display_->Bind(EVT_WAVEDISPLAY_MARKER, &WavetablePanel::onDisplayMarker, this);
  // The menu pops up on the panel, not on the display, because its commands are bound to the
  // panel.
  display_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { PopupMenu(menu_.get()); });
  // Every way of moving the bar moves the view, so that the two never disagree.
  for (const wxEventTypeTag<wxScrollEvent>& type :
       {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_CHANGED}) {
    scrollBar_->Bind(type, &WavetablePanel::onScrollBar, this);
  }
  name_->Bind(wxEVT_TEXT, &WavetablePanel::onNameChanged, this);
  steps_->Bind(wxEVT_SPINCTRL, &WavetablePanel::onStepsChanged, this);
  quality_->Bind(wxEVT_CHOICE, &WavetablePanel::onQualityChanged, this);
}

// --- Showing a table -----------------------------------------------------------

void WavetablePanel::showWavetable(Wavetable* table) {
  if (!table) {
    resetEditor();
    return;
  }
  // ChangeValue, unlike SetValue, sends no text event. Otherwise showing a table would run
  // onNameChanged and write the name back as if the user had typed it.
  name_->ChangeValue(wideName(table->nameString()));
  count_->SetLabel(wxString::Format("%i", table->header.waveCount));
  length_->SetLabel(wxString::Format("%i", table->header.waveLength));
  // Only a notice: the table is shown all the same. One of exactly kUserSlotBytes raises none.
  if (table->length > static_cast<unsigned>(kUserSlotBytes)) {
    wxMessageBox(_("The imported wavetable is larger than user slot capacity!"), _("Message"),
                 wxOK | wxICON_INFORMATION, this);
  }
  setQualityChoice(qualityItem(table->quality()));
  editor_->show(table);
  // Comes after show(), since the limit belongs to the table shown, and before SetValue, since the
  // spin control can't hold a value outside its range: 150 sections would not fit the initial
  // range of 0 to 100.
  steps_->SetRange(0, editor_->stepsLimit());
  steps_->SetValue(table->header.sections);
  showView();
}

// Refills the same controls as showWavetable, but tells the editor that its table changed instead
// of handing it a table, and leaves out the size notice.
void WavetablePanel::showChangedTable() {
  Wavetable* table = editor_->table();
  if (!table) return;
  name_->ChangeValue(wideName(table->nameString()));
  count_->SetLabel(wxString::Format("%i", table->header.waveCount));
  length_->SetLabel(wxString::Format("%i", table->header.waveLength));
  setQualityChoice(qualityItem(table->quality()));
  editor_->showChanged();
  steps_->SetRange(0, editor_->stepsLimit());
  steps_->SetValue(table->header.sections);
  showView();
}

void WavetablePanel::setDestinations(const std::vector<std::string>& labels) {
  // Read before Clear(), which drops the selection. The choice is kept by index, not by label:
  // with item 5 chosen and only four new labels, nothing is selected, and Send then does nothing.
  const int chosen = destination_->GetSelection();
  destination_->Clear();
  for (const std::string& label : labels) destination_->Append(wxString::FromUTF8(label));
  if (chosen != wxNOT_FOUND && chosen < static_cast<int>(labels.size())) destination_->SetSelection(chosen);
}

void WavetablePanel::enableSending(bool on) {
  destination_->Enable(on);
  send_->Enable(on);
}

void WavetablePanel::resetEditor() {
  name_->ChangeValue(_("New"));
  count_->SetLabel("0");
  length_->SetLabel("0");
  setQualityChoice(kQualitySmoothItem);
  steps_->SetValue(0);
  destination_->SetSelection(0);
  editor_->show(nullptr);
  showView();
}

// Only reads the file. The caller owns the result, and the panel shows it once the document
// reports it as its current table.
std::unique_ptr<Wavetable> WavetablePanel::loadWavetable(const wxString& path) {
  auto table = std::make_unique<Wavetable>(std::string(path.fn_str()));
  int missing = 0;
  const int code = table->readWtrs(&missing);
  if (code != kWtrsOk) {
    reportWavetableError(code, this);
    return nullptr;
  }
  // The table opens anyway; the user hears why its last waves are silent.
  if (missing > 0)
    wxMessageBox(wxString::FromUTF8(shortWavetableWarning(missing, table->header.waveCount)), _("Wave editor"),
                 wxOK | wxICON_WARNING, this);
  // Done only after a successful read, and before the caller gets the table.
  prepareLevels(*table);
  return table;
}

// SetSelection sends no choice event, so onQualityChanged doesn't run and the voice's copy has to
// be stored here. The table itself is not touched.
void WavetablePanel::setQualityChoice(int index) {
  quality_->SetSelection(index);
  controls_.quality.store(index);
}

void WavetablePanel::enableEditing(bool on) {
  for (wxMenuItem* item : menu_->GetMenuItems()) {
    // Covers Open and Save as well, as everything but the separators is switched.
    if (!item->IsSeparator()) item->Enable(on);
  }
}

void WavetablePanel::updateStepMarkers(int steps) {
  editor_->updateStepMarkers(steps);
  display_->Refresh(false);
}

// --- Edit commands ---------------------------------------------------------------

void WavetablePanel::selectAll() { display_->selectAll(); }

void WavetablePanel::deselectAll() { display_->deselectAll(); }

void WavetablePanel::cutWaves() {
  // The table check guards showClipboardEdit, which dereferences the table.
  if (editor_->table()) showClipboardEdit(editor_->cut());
}

void WavetablePanel::copyWaves() { reportEditResult(editor_->copy()); }

void WavetablePanel::pasteWaves() {
  if (editor_->table()) showClipboardEdit(editor_->paste());
}

// Runs for failures too. The controls are brought up to date before the report, because the
// message box is modal and would otherwise leave old numbers on screen behind it.
void WavetablePanel::showClipboardEdit(int code) {
  const Wavetable* table = editor_->table();
  count_->SetLabel(wxString::Format("%i", table->header.waveCount));
  steps_->SetRange(0, editor_->stepsLimit());
  showView();
  reportEditResult(code);
}

void WavetablePanel::reportEditResult(int code) {
  const char* message = editErrorMessage(code);
  // A null message means there is nothing to tell, so such a code passes silently.
  if (message) wxMessageBox(wxGetTranslation(message), _("Wave editor"), wxOK | wxICON_EXCLAMATION, this);
}

void WavetablePanel::runOperation(WaveOperation operation) {
  if (editor_->apply(operation)) display_->Refresh(false);
}

void WavetablePanel::askAndBitcrush() {
  // Asked before the dialog, so that the user isn't made to choose a number that can't be applied.
  if (!editor_->canEdit()) return;
  const long bits = wxGetNumberFromUser(_("Quantize bit resolution?"), _("Bits"), _("Wave editor"), kBitcrushDefault,
                                        kBitcrushMin, kBitcrushMax, this);
  if (bits < kBitcrushMin) return;  // cancelled
  if (editor_->apply(WaveOperation::BITCRUSH, static_cast<int>(bits))) display_->Refresh(false);
}

// --- Events ------------------------------------------------------------------------

void WavetablePanel::onDisplayLeftDown(wxMouseEvent& event) {
  // The display doesn't bind the press itself, so without this call a click would do nothing
  // there. It comes before the hook so that the owner is told after the display has handled the
  // press.
  display_->onLeftDown(event);
  if (onDisplayPressed) onDisplayPressed();
  display_->SetFocus();
}

void WavetablePanel::onDisplayScroll(wxCommandEvent& event) {
  showScrollPosition(event.GetInt(), static_cast<int>(event.GetExtraLong()));
}

// With a largest offset of 100 the range is 164, and the thumb's last position is 164 - 64 = 100.
// With 0 the thumb fills the whole range and there is nothing to scroll.
void WavetablePanel::showScrollPosition(int offset, int maxOffset) {
  // The thumb's last position is the range less the thumb: the range reaches
  // one thumb past the largest offset, so that the bar can show the end of
  // the table.
  scrollBar_->SetScrollbar(offset, kScrollThumb, maxOffset + kScrollThumb, kScrollPage);
}

void WavetablePanel::showView() {
  // Showing other waves moves the view without a scroll event of the display.
  showScrollPosition(static_cast<int>(display_->offset()), static_cast<int>(display_->maxOffset()));
  display_->Refresh(false);
}

void WavetablePanel::onDisplayMarker(wxCommandEvent& event) {
  const Wavetable* table = editor_->table();
  // Other markers report through the same event; only the cursor sets where the preview starts.
  if (event.GetInt() != WavetableEditor::kCursorMarker || !table) return;
  if (onPreviewPositionChanged) onPreviewPositionChanged(editor_->previewWave(), table->header.waveCount);
}

void WavetablePanel::onScrollBar(wxScrollEvent& event) {
  // The bar counts in whole units, so moving it puts the view at a whole offset.
  display_->setOffset(static_cast<float>(event.GetPosition()));
  display_->Refresh(false);
}

void WavetablePanel::onNameChanged(wxCommandEvent&) { editor_->setName(narrowName(name_->GetValue())); }

void WavetablePanel::onStepsChanged(wxCommandEvent&) {
  editor_->setSteps(steps_->GetValue());
  display_->Refresh(false);
}

void WavetablePanel::onQualityChanged(wxCommandEvent&) {
  const int item = quality_->GetSelection();
  // The same item goes to the voice as a number and to the table as a Quality, so the sound and
  // the stored setting agree.
  controls_.quality.store(item);
  editor_->setQuality(qualityOfItem(item));
}
