/*
 * Shows the module's user and speech slots in two lists and moves wavetables between slots, files
 * and the editor's document. What is known of each slot is kept in slots_, from which showRow()
 * fills the rows. Transfers go through startJob(): a work function runs on the device worker, and
 * its result returns to a done function on the GUI thread, where slots_, rows and document are
 * changed. The device notifications set ready_ and busy_, which gate the actions; a refresh wanted
 * during a transfer waits in refreshWanted_.
 */
#include "app/controls/LibraryPanel.h"

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cstring>

#include "app/EditorFrame.h"
#include "app/FileDialogs.h"
#include "app/FileErrorReports.h"
#include "app/controls/LyricsPanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "core/device/DeviceLink.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/SlotLabel.h"
#include "core/device/WavetableTransfer.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"

const wxColour LibraryPanel::kListBackground(0, 0, 0);
const wxColour LibraryPanel::kRowShade(40, 40, 40);
const wxColour LibraryPanel::kRowText(210, 210, 190);
const wxColour LibraryPanel::kRowCached(230, 80, 80);

namespace {

// The order matches the titles in createControls(), which pairs the two by index.
constexpr int kKinds[] = {kSlotKindUser, kSlotKindSpeech};
// Label, Name, No, Len, Sections: every column but the name has a fixed
// width; the name takes the rest of the panel.
constexpr int kFixedWidths[] = {40, 0, 40, 40, 60};
// The four fixed columns take 40 + 40 + 40 + 60 = 180 and 30 more stay in reserve: a panel 300
// wide leaves 90 for the name.
constexpr int kFixedTotal = 210;

// Files dropped on the lists would suggest that they go to the module; they
// do not, and the drop says so by being refused.
class RefusingDropTarget : public wxFileDropTarget {
 public:
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString&) override { return false; }
};

// Why a receive left nothing behind, for the user.
wxString receiveFailure(int kind, int slot, bool cancelled, const wxString& whatStays) {
  const wxString label = wxString::FromUTF8(slotLabel(kind, slot));
  if (cancelled) return wxString::Format(_("Receiving slot %s was cancelled. %s"), label, whatStays);
  return wxString::Format(_("Slot %s could not be received: the module did not send all of its data. %s"), label,
                          whatStays);
}

}  // namespace

LibraryPanel::LibraryPanel(EditorFrame& frame)
    : wxPanel(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), frame_(frame) {
  createControls();
  // A window owns its drop target, so the panel and each list get an object of their own.
  SetDropTarget(new RefusingDropTarget);
  // The panel stays disabled until onDeviceStateChanged() reports a module that is ready.
  Disable();
}

LibraryPanel::~LibraryPanel() = default;

void LibraryPanel::createControls() {
  auto* column = new wxBoxSizer(wxVERTICAL);
  const char* const titles[] = {"ZT3 - User wavetables (User)", "ZT3 - Text-to-speech (TTS)"};
  for (int i = 0; i < 2; ++i) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(titles[i]));
    wxListCtrl* list = createList(box->GetStaticBox(), kKinds[i]);
    box->Add(list, 1, wxEXPAND);
    column->Add(box, 1, wxEXPAND);
    (kKinds[i] == kSlotKindUser ? userList_ : speechList_) = list;
  }

  auto* buttons = new wxFlexGridSizer(1, 4, 5, 5);
  // Each entry points at the member that receives its button; the loop below fills it in, and
  // enableButtons() needs all four set.
  const struct {
    wxButton** button;
    const char* label;
    const char* tip;
    std::function<void()> action;
  } entries[] = {
      {&edit_, "Edit", "Receive a wavetable and open it for editing.", [this] { onEdit(); }},
      {&open_, "Open...", "Load a wavetable from the file system and send it to ZT3.", [this] { onOpen(); }},
      {&save_, "Save...", "Receive a wavetable from ZT3 and save it to the file system.", [this] { onSave(); }},
      {&refresh_, "Refresh", "Refresh the wavetable list.", [this] { refreshAll(true); }},
  };
  for (const auto& entry : entries) {
    auto* button = new wxButton(this, wxID_ANY, wxGetTranslation(entry.label), wxDefaultPosition, wxSize(60, -1));
    button->SetToolTip(wxGetTranslation(entry.tip));
    // The action is copied into the handler because the table of entries ends with this function.
    button->Bind(wxEVT_BUTTON, [action = entry.action](wxCommandEvent&) { action(); });
    buttons->Add(button, 1, wxEXPAND | wxALL, 2);
    *entry.button = button;
  }
  column->Add(buttons, 0);
  SetSizer(column);
  SetMinSize(wxSize(300, -1));
}

wxListCtrl* LibraryPanel::createList(wxWindow* parent, int kind) {
  auto* list =
      new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator, "listCtrl");
  list->SetBackgroundColour(kListBackground);
  const char* const headings[] = {"#", "Name", "No", "Len", "Sections"};
  for (int c = 0; c < 5; ++c) list->AppendColumn(wxGetTranslation(headings[c]));
  // The row index is the slot number. showRow() and chosenSlot() rely on this, so rows must not be
  // sorted, inserted or removed later.
  for (int slot = 0; slot < LibrarySlots::slotCount(kind); ++slot) {
    list->InsertItem(slot, wxString::FromUTF8(slotLabel(kind, slot)));
    list->SetItemBackgroundColour(slot, slot % 2 == 0 ? kRowShade : kListBackground);
    list->SetItemTextColour(slot, kRowText);
  }
  list->Bind(wxEVT_LIST_ITEM_SELECTED, &LibraryPanel::onItemSelected, this);
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, kind](wxListEvent& e) { onItemActivated(e, kind); });
  list->Bind(wxEVT_SIZE, &LibraryPanel::onListSize, this);
  list->SetDropTarget(new RefusingDropTarget);
  return list;
}

wxListCtrl* LibraryPanel::listOf(int kind) const { return kind == kSlotKindUser ? userList_ : speechList_; }

void LibraryPanel::setColumnWidths() {
  // Both lists are measured by the panel's width, so their columns get the same widths whichever
  // list was resized.
  const int width = GetClientSize().GetWidth();
  for (wxListCtrl* list : {userList_, speechList_})
    for (int c = 0; c < 5; ++c) list->SetColumnWidth(c, c == 1 ? width - kFixedTotal : kFixedWidths[c]);
}

void LibraryPanel::onListSize(wxSizeEvent& event) {
  setColumnWidths();
  // Skipped so that the list's own size handling still runs.
  event.Skip();
}

void LibraryPanel::showRow(int kind, int slot) {
  wxListCtrl* list = listOf(kind);
  const LibrarySlots::Columns columns = slots_.columns(kind, slot);
  // The four texts go into columns 1 to 4; column 0 keeps the label it got when the list was
  // created.
  for (int c = 0; c < 4; ++c) list->SetItem(slot, c + 1, wxString::FromUTF8(columns[static_cast<std::size_t>(c)]));
  // The red text marks a slot whose wavetable is held here, which onSave() can write without a
  // transfer.
  list->SetItemTextColour(slot, slots_.held(kind, slot) ? kRowCached : kRowText);
}

void LibraryPanel::blankRows() {
  // The slots keep what is known of them; only the rows stop showing it.
  for (int kind : kKinds)
    for (int slot = 0; slot < LibrarySlots::slotCount(kind); ++slot)
      for (int c = 1; c < 5; ++c) listOf(kind)->SetItem(slot, c, wxString());
}

std::vector<std::string> LibraryPanel::destinations(int kind) const {
  std::vector<std::string> labels;
  // Labels are in slot order, so an index into the result is the slot number.
  for (int slot = 0; slot < LibrarySlots::slotCount(kind); ++slot)
    labels.push_back(slots_.destinationLabel(kind, slot));
  return labels;
}

void LibraryPanel::onDeviceStateChanged(const DeviceState& state) {
  ready_ = state.ready();
  if (ready_) {
    Enable();
    refreshAll(false);
  } else {
    // A waiting refresh is dropped, since the next ready state starts one of its own.
    refreshWanted_ = false;
    blankRows();
    Disable();
  }
  enableButtons();
}

void LibraryPanel::onDeviceBusy(bool busy) {
  busy_ = busy;
  enableButtons();
  if (!busy && refreshWanted_ && ready_) {
    // Cleared before the call, because refreshAll() sets it again when the worker is still busy.
    refreshWanted_ = false;
    refreshAll(false);
  }
}

void LibraryPanel::enableButtons() {
  // One transfer at a time: the lists stay usable for choosing a row.
  for (wxButton* button : {edit_, open_, save_, refresh_}) button->Enable(ready_ && !busy_);
}

// Finds the first selected row of the list used last. False means that no list was used yet or
// that it has no selected row; kind may have been written even then, so both results count only on
// true.
bool LibraryPanel::chosenSlot(int& kind, int& slot) const {
  if (!activeList_) return false;
  kind = activeList_ == userList_ ? kSlotKindUser : kSlotKindSpeech;
  slot = static_cast<int>(activeList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  return slot >= 0;
}

// Runs work on the device worker and then done on the GUI thread. Work must keep to the link, the
// transfer and what it has captured; widgets, slots_ and the document belong to done.
template <class Result>
bool LibraryPanel::startJob(std::function<Result(DeviceLink&, WavetableTransfer&)> work,
                            std::function<void(Result&)> done) {
  // The result travels back by a shared pointer: the job runs on the
  // worker, its outcome is used here.
  return frame_.startDeviceJob([this, work, done](DeviceLink& link, WavetableTransfer& transfer) {
    auto result = std::make_shared<Result>(work(link, transfer));
    // Captured by value, since the job's own variables are gone by the time done runs.
    CallAfter([done, result] { done(*result); });
  });
}

// Reads the headers of all slots, not their data. False means that no module is ready or the job
// was not started; true also covers a refresh that is put off until the current job ends.
bool LibraryPanel::refreshAll(bool dropHeld) {
  if (!ready_) return false;
  struct Read {
    int kind, slot;
    bool answered;
    WavetableHeader header;
  };
  using Reads = std::vector<Read>;
  if (dropHeld) {
    // The module may have been changed behind the editor's back: what was
    // held is read anew next time.
    slots_.dropHeld();
    // The rows are redrawn at once, even when the reading itself has to wait.
    for (int kind : kKinds)
      for (int slot = 0; slot < LibrarySlots::slotCount(kind); ++slot) showRow(kind, slot);
  }
  // busy_ follows a notification, so the worker is asked directly as well.
  if (busy_ || frame_.deviceWorker().busy()) {
    // After the job under way, which may be the one that changed the slots.
    refreshWanted_ = true;
    return true;
  }
  return startJob<Reads>(
      [](DeviceLink& link, WavetableTransfer& transfer) {
        TransferSink& sink = link.sink();
        const int total = kUserSlotCount + kSpeechSlotCount;
        // The status line keeps telling that the module is connected; the
        // gauge shows how far the reading is.
        sink.setBusy(true);
        sink.setProgress(0);
        sink.showProgress(true);
        Reads reads;
        for (int kind : kKinds) {
          // The cancel test stands in the inner loop, so after a cancel the second kind is not
          // read either. Slots left out are missing from the result and keep what slots_ knew of
          // them.
          for (int slot = 0; slot < LibrarySlots::slotCount(kind) && !sink.cancelRequested(); ++slot) {
            Read read{kind, slot, false, {}};
            read.answered = transfer.readWavetableMetadata(kind, slot, read.header);
            reads.push_back(read);
            // Slots that did not answer count too, so the gauge reaches 100 after a full pass.
            // Multiplying first keeps the integer division useful: 15 reads of a total of 30 give
            // 1500 / 30 = 50.
            sink.setProgress(static_cast<int>(reads.size() * 100 / total));
          }
        }
        // A cancelled pass comes through here as well, so the gauge and the busy state are reset
        // in either case.
        sink.showProgress(false);
        sink.setBusy(false);
        return reads;
      },
      [this](Reads& reads) {
        for (const Read& read : reads) {
          // Null stands for a slot that did not answer; the header of a failed read is not used.
          slots_.setHeader(read.kind, read.slot, read.answered ? &read.header : nullptr);
          // Rows of a module that has gone meanwhile stay blank.
          if (ready_) showRow(read.kind, read.slot);
        }
        if (onSlotsChanged) onSlotsChanged();
      });
}

void LibraryPanel::onItemSelected(wxListEvent& event) {
  // Both lists can have a selected row at the same time; the one touched last decides which slot
  // the buttons mean.
  activeList_ = event.GetEventObject() == speechList_ ? speechList_ : userList_;
  event.Skip();
}

void LibraryPanel::onItemActivated(wxListEvent& event, int kind) {
  // Activating a row that is already selected need not send a selection event, so the active list
  // is set here too.
  activeList_ = listOf(kind);
  int chosenKind, slot;
  if (chosenSlot(chosenKind, slot)) activate(chosenKind, slot);
  event.Skip();
}

void LibraryPanel::onEdit() {
  int kind, slot;
  if (chosenSlot(kind, slot)) activate(kind, slot);
}

void LibraryPanel::activate(int kind, int slot) {
  if (!ready_ || busy_) return;
  // A slot without a valid header is turned away before any transfer.
  if (!slots_.table(kind, slot).isValid()) {
    wxLogError(kind == kSlotKindUser ? "Invalid metadata values received" : "Invalid metadata values received!");
    return;
  }
  // Asked before the transfer starts, because the received table takes the place of what the
  // editor shows.
  if (frame_.isModified() && frame_.confirmDiscard() != wxYES) return;
  // The callback is only lent the received table, so it clones one for the document to own.
  receiveSlot(kind, slot, _("The editor keeps what it shows."),
              [this, kind](const Wavetable& table) { showReceived(kind, table.clone()); });
}

// Receives a whole slot, holds it in slots_, redraws its row and then calls done, in this order,
// so done can already find the table in slots_. After a failure or a cancel done is not called;
// the user is told instead, with whatStaysOnFailure as the closing sentence.
void LibraryPanel::receiveSlot(int kind, int slot, const wxString& whatStaysOnFailure,
                               std::function<void(const Wavetable&)> done) {
  struct Received {
    // Shared, so that the result can be returned and passed on without copying the table.
    std::shared_ptr<Wavetable> table = std::make_shared<Wavetable>();
    bool ok = false;
    bool cancelled = false;
  };
  startJob<Received>(
      [kind, slot](DeviceLink&, WavetableTransfer& transfer) {
        Received received;
        received.ok = transfer.receiveWavetable(kind, slot, *received.table);
        // Asked on the worker right after the transfer, since done runs later, when another job
        // may have begun.
        received.cancelled = transfer.wasCancelled();
        return received;
      },
      [this, kind, slot, whatStaysOnFailure, done](Received& received) {
        // Part of a slot is no wavetable: it goes nowhere.
        if (!received.ok) return tellProblem(this, receiveFailure(kind, slot, received.cancelled, whatStaysOnFailure));
        const Wavetable& t = *received.table;
        slots_.hold(kind, slot, t.header, t.data(), t.length);
        showRow(kind, slot);
        done(t);
      });
}

void LibraryPanel::showReceived(int kind, std::unique_ptr<Wavetable> table) {
  // Read first, because the table is moved into the document further down. The value serves as the
  // key for singing the text or as the marked key on the keyboard.
  const int key = table->header.auxValue;
  frame_.stopPreview();
  frame_.setPreviewSource(PREVIEW_WAVETABLE);
  if (kind == kSlotKindSpeech) {
    // The module keeps the text and its phonemes; the editor sings the
    // text, which the lyrics show, and the sung table arrives when rendered.
    frame_.setEditorMode(kTextMode);
    LyricsPanel* lyrics = frame_.lyricsPanel();
    lyrics->showSpeechTable(table.get());
    // The text is read back from the panel, so showSpeechTable() has to come first.
    const std::string text = lyrics->text();
    lyrics->render(text, text, key);
    return;
  }
  frame_.setEditorMode(kSampleMode);
  Document& document = frame_.document();
  // The table comes from the module and not from a sample, so the document is left without one.
  document.setSample(nullptr);
  document.setWavetable(std::move(table));
  frame_.keyboard()->setKeyState(VirtualKeyboard::MARKED_KEY, key, false);
}

// Reads a file, checks it and sends it to the chosen slot. Nothing reaches the module before
// storeInSlot(), so each early return leaves the slot and its held copy as they were.
void LibraryPanel::onOpen() {
  int kind, slot;
  if (!ready_ || busy_ || !chosenSlot(kind, slot)) return;
  if (slots_.table(kind, slot).isValid() &&
      wxMessageBox(_("There is already a wavetable loaded on this slot, replace it?"), _("Message"),
                   wxYES_NO | wxICON_EXCLAMATION | wxCENTRE, this) != wxYES)
    return;
  const wxString path = askForPath(this, "Load a wavetable", kWavetableWildcard, wxFD_OPEN);
  if (path.empty()) return;
  // The file is read into a table of its own: one that cannot be read
  // leaves the slot's copy as it was.
  auto loaded = std::make_unique<Wavetable>(std::string(path.fn_str()));
  if (const int code = loaded->readWtrs(); code != kWtrsOk) {
    reportWavetableError(code, this);
    return;
  }
  // The module would refuse most of a wavetable's chunks in a 4096-byte
  // text-to-speech slot, and a speech payload means nothing in a user slot.
  if (loaded->isSpeech() != (kind == kSlotKindSpeech)) {
    tellProblem(this, kind == kSlotKindSpeech
                          ? _("This file holds a wavetable; a text-to-speech slot takes only speech.")
                          : _("This file holds speech; it goes into a text-to-speech slot."));
    return;
  }
  std::shared_ptr<Wavetable> sent;
  if (loaded->length > static_cast<unsigned>(kUserSlotBytes)) {
    // The message does not stop the sending; the cropped table goes out after it.
    tellProblem(this, _("Imported wavetable is too large and will be cropped!"));
    sent = loaded->cropped(kUserSlotBytes);
  } else {
    sent = std::move(loaded);
  }
  prepareLevels(*sent);
  // Comes after prepareLevels(), so that the CRC covers the levels as they are sent.
  sent->updateCrc();
  storeInSlot(kind, slot, std::move(sent), [](bool) {});
}

// Sends a table to a slot, then updates slots_, the row and the listener. The call returns without
// waiting for the transfer; its outcome reaches the caller through done. The shared pointer keeps
// the table alive for the worker and for done, and it must not be changed meanwhile.
bool LibraryPanel::storeInSlot(int kind, int slot, std::shared_ptr<Wavetable> sent, std::function<void(bool)> done) {
  struct Sent {
    bool ok = false;
    bool answered = false;
    WavetableHeader readBack{};
  };
  return startJob<Sent>(
      [kind, slot, sent](DeviceLink&, WavetableTransfer& transfer) {
        Sent result;
        // On success readBack holds what sendWavetable() put there, and the separate header read
        // is skipped.
        result.ok = transfer.sendWavetable(kind, slot, *sent, result.readBack);
        // After a failure the row shows what the slot holds now.
        result.answered = result.ok || transfer.readWavetableMetadata(kind, slot, result.readBack);
        return result;
      },
      [this, kind, slot, sent, done](Sent& result) {
        if (result.ok)
          // The slot holds what was sent, cropped or not.
          slots_.hold(kind, slot, result.readBack, sent->data(), sent->length);
        else
          slots_.setHeader(kind, slot, result.answered ? &result.readBack : nullptr);
        showRow(kind, slot);
        if (onSlotsChanged) onSlotsChanged();
        if (!result.ok)
          tellProblem(this, wxString::Format(_("The wavetable was not stored completely in slot %s."),
                                             wxString::FromUTF8(slotLabel(kind, slot))));
        // Runs last and after a failure too, when slots_ and the row are already up to date.
        done(result.ok);
      });
}

bool LibraryPanel::sendCurrentWavetable(int slot) {
  Document& document = frame_.document();
  const Wavetable* current = document.wavetable();
  // Valid slots run from 0 to kUserSlotCount - 1; without a module or a wavetable nothing is sent.
  if (!ready_ || !current || slot < 0 || slot >= kUserSlotCount) return false;
  // Only whole waves that fit go to the module.
  std::shared_ptr<Wavetable> sent =
      current->length > static_cast<unsigned>(kUserSlotBytes) ? current->cropped(kUserSlotBytes) : current->clone();
  // The job gets a copy, so editing can go on during the transfer. If the count is 7 here and 8 at
  // the end, the document stays modified.
  const unsigned editsBefore = document.editCount();
  return storeInSlot(kSlotKindUser, slot, std::move(sent), [this, editsBefore](bool ok) {
    // Sent is as good as saved, unless the table was edited meanwhile.
    if (ok && frame_.document().editCount() == editsBefore) frame_.document().setModified(false);
  });
}

// Sends a copy of the document's speech table as it is: unlike sendCurrentWavetable(), it neither
// crops nor clears the modified state.
bool LibraryPanel::sendSpeechTable(int slot) {
  const Wavetable* speech = frame_.document().speechTable();
  if (!ready_ || !speech || slot < 0 || slot >= kSpeechSlotCount) return false;
  return storeInSlot(kSlotKindSpeech, slot, speech->clone(), [](bool) {});
}

void LibraryPanel::onSave() {
  int kind, slot;
  if (!ready_ || busy_ || !chosenSlot(kind, slot) || !slots_.table(kind, slot).isValid()) return;
  // The path is asked for before anything is received, so closing the dialog costs no transfer.
  const wxString chosen = askForPath(this, "Save a wavetable", kWavetableWildcard, wxFD_SAVE);
  if (chosen.empty()) return;
  const std::string path(chosen.fn_str());
  // A held table is written straight away; otherwise the slot is received first and written from
  // slots_ by the callback.
  if (slots_.held(kind, slot)) return writeSlotFile(kind, slot, path);
  receiveSlot(kind, slot, _("No file was written."),
              [this, kind, slot, path](const Wavetable&) { writeSlotFile(kind, slot, path); });
}

void LibraryPanel::writeSlotFile(int kind, int slot, const std::string& path) {
  // The path is set on a clone, so the table held for the slot does not take on the file's name.
  std::unique_ptr<Wavetable> copy = slots_.table(kind, slot).clone();
  copy->setPath(path);
  reportWavetableError(copy->writeWtrs(), this);
}
