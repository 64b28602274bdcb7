// The library of the module's slots as a user meets it, against zt3-sim:
// the rows, Edit and double-click, Open..., Save..., Refresh, the wavetable
// panel's Send, and what a failed transfer leaves behind.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/log.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/LibraryPanel.h"
#include "app/controls/WavetablePanel.h"
#include "core/device/DeviceLink.h"
#include "core/device/ProtocolConstants.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"
#include "core/voice/PreviewEngine.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/tools/SimProcess.h"

namespace {

// Errors the editor logs, kept for the test.
class ErrorLog : public wxLog {
 public:
  // SetActiveTarget hands back the target it replaces. It is kept so that the destructor can put
  // it back before this object is gone; otherwise wxLog would be left with a dangling pointer.
  ErrorLog() : previous_(wxLog::SetActiveTarget(this)) {}
  ~ErrorLog() override { wxLog::SetActiveTarget(previous_); }
  std::vector<wxString> errors;

 protected:
  // The base class is not called, so a logged error is recorded here and shown nowhere else.
  // Warnings and lower levels are dropped.
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error) errors.push_back(text);
  }

 private:
  wxLog* previous_;
};

// ProcessWindowEvent runs the handler before it returns, so a modal dialog the button opens runs
// inside this call. A failed ASSERT leaves only this helper; the test that called it goes on.
void press(wxButton* button) {
  ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// A .wtrs file of `waves` waves of 256 samples, every sample different.
std::string writeWaves(const TempDir& dir, const char* name, int waves) {
  // The name serves twice, as the table's own name, which the slot rows show later, and as the
  // stem of the file.
  auto table = makeTable(waves, 256);
  const auto bytes = randomBytes(table->length, static_cast<unsigned>(waves));
  std::memcpy(table->data(), bytes.data(), bytes.size());
  table->setName(name);
  table->setPath(dir.file(std::string(name) + ".wtrs"));
  EXPECT_EQ(table->writeWtrs(), 0);
  return table->path();
}

// The editor with zt3-sim as its module, once the slots are listed.
struct Library {
  // Members are built in this order and destroyed in reverse, so the simulator is started before
  // the editor looks for a module and is still there while the editor closes.
  SimProcess sim;
  Editor e;
  // Borrowed from the frame, which the editor destroys; it must not be used after that.
  LibraryPanel* panel = e.frame->libraryPanel();
  ErrorLog log;  // after the editor, which sets its own target
  TempDir files;

  // The checks are EXPECT because ASSERT returns from the function and cannot be used in a
  // constructor. After a failure here the test body still runs. Listing the slots gets 20 seconds
  // instead of the usual 5.
  explicit Library(std::vector<std::string> simOptions = {}) : sim(std::move(simOptions)) {
    EXPECT_TRUE(sim.ready());
    EXPECT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000)) << "the slots were never listed";
  }
  // Tells only about the worker. The panel hears of a job's end later, through the event loop,
  // which is why settle() also looks at a button.
  bool idle() const { return !e.frame->deviceWorker().busy(); }
  wxListCtrl* list(int kind) const { return kind == kSlotKindUser ? panel->userList() : panel->speechList(); }
  wxString cell(int kind, int row, int column) const { return list(kind)->GetItemText(row, column); }
  // Selects one row as a click does.
  void select(int kind, int row) {
    // Every row is cleared first because the list can hold several selected rows, and a leftover
    // one would change which slot a button works on.
    wxListCtrl* l = list(kind);
    for (long i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    l->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Sent directly so that the handlers for the selection have run, with this row's index, by the
    // time select() returns.
    wxListEvent event(wxEVT_LIST_ITEM_SELECTED, l->GetId());
    event.SetEventObject(l);
    event.m_itemIndex = row;
    l->ProcessWindowEvent(event);
  }
  // A double-click on a row.
  void activate(int kind, int row) {
    // A real double-click selects the row before it activates it, so the panel sees both events in
    // that order.
    select(kind, row);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list(kind)->GetId());
    event.SetEventObject(list(kind));
    event.m_itemIndex = row;
    list(kind)->ProcessWindowEvent(event);
  }
  // Runs the event loop until the device job under way has ended and told the panel.
  bool settle() {
    // The job must have been started before this call: the condition is tested first, so an idle
    // worker with an enabled Edit button gives true at once, without a turn of the event loop.
    // False means the minute ran out.
    return pumpEventsUntil([&] { return idle() && panel->editButton()->IsEnabled(); }, 60000);
  }
};

TEST(LibraryPanel, BeforeAModuleIsFoundTheRowsAreLabelledAndEmpty) {
  Editor e;
  LibraryPanel* panel = e.frame->libraryPanel();
  EXPECT_FALSE(panel->IsEnabled());
  // Row numbers count from 0, so the last user row is 9. Speech row 37 is D7, in line with ten
  // rows to a letter: 37 = 3 * 10 + 7, and D is the fourth letter.
  ASSERT_EQ(panel->userList()->GetItemCount(), 10);
  ASSERT_EQ(panel->speechList()->GetItemCount(), 50);
  EXPECT_EQ(panel->userList()->GetItemText(9, 0), "U9");
  EXPECT_EQ(panel->speechList()->GetItemText(37, 0), "D7");
  for (int column = 1; column < 5; ++column) EXPECT_EQ(panel->userList()->GetItemText(0, column), "");
  EXPECT_EQ(panel->userList()->GetItemBackgroundColour(0), LibraryPanel::kRowShade);
  EXPECT_EQ(panel->userList()->GetItemBackgroundColour(1), LibraryPanel::kListBackground);
  EXPECT_FALSE(e.frame->wavetablePanel()->sendButton()->IsEnabled());

  // The name column takes what the fixed columns leave of the panel.
  panel->SetClientSize(400, panel->GetClientSize().GetHeight());
  panel->Layout();
  // The size event is sent by hand so that the column is fitted now, without waiting for the event
  // loop. Of the 400 pixels the name column gets 190, which leaves 210 for the rest.
  wxSizeEvent resized(panel->userList()->GetSize(), panel->userList()->GetId());
  resized.SetEventObject(panel->userList());
  panel->userList()->ProcessWindowEvent(resized);
  EXPECT_EQ(panel->userList()->GetColumnWidth(1), 190);

  auto* target = static_cast<wxFileDropTarget*>(panel->userList()->GetDropTarget());
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(target->OnDropFiles(0, 0, wxArrayString(1, "/tmp/any.wtrs"))) << "files are not sent by dropping";
}

// The steps build on one another with a single module, and its counts of received messages run on
// from step to step. A step moved or added changes the numbers expected after it.
TEST(LibraryPanel, MovesSlotsBetweenTheModuleFilesAndTheEditor) {
  Library l;
  EXPECT_EQ(l.cell(kSlotKindUser, 0, 1), "(empty)");
  EXPECT_EQ(l.cell(kSlotKindUser, 0, 2), "");
  EXPECT_EQ(l.cell(kSlotKindSpeech, 37, 1), "(empty)");

  // An empty slot opens nothing.
  l.activate(kSlotKindUser, 1);
  // No event loop runs between the double-click and this check, so the error has to be logged by
  // the handler itself.
  EXPECT_EQ(l.log.errors, std::vector<wxString>{"Invalid metadata values received"});
  EXPECT_EQ(l.e.frame->currentWavetable(), nullptr);

  // A file too large for a slot is cropped to the whole waves that fit.
  const std::string big = writeWaves(l.files, "Big", 300);
  l.select(kSlotKindUser, 2);
  ExpectMessage::Seen crop;
  // The expected dialogs are listed in the order they open: first the file dialog, then the
  // message about cropping.
  wxTEST_DIALOG(press(l.panel->openButton()), ExpectFile(big), ExpectMessage(wxID_OK, &crop));
  EXPECT_EQ(crop.text, "Imported wavetable is too large and will be cropped!");
  ASSERT_TRUE(l.settle());
  // This prefix matches writes to U2 only. The shorter one used after the No answer matches writes
  // to any slot, so an unchanged 2048 there shows that nothing more was sent.
  EXPECT_EQ(l.sim.received("F0 3E 1A 7F 13 01 02"), 2048) << "262144 bytes in 128-byte chunks";
  EXPECT_EQ(l.cell(kSlotKindUser, 2, 1), "Big");
  EXPECT_EQ(l.cell(kSlotKindUser, 2, 2), "256");
  EXPECT_EQ(l.panel->userList()->GetItemTextColour(2), LibraryPanel::kRowCached);
  EXPECT_EQ(l.e.frame->wavetablePanel()->destination()->GetString(2), "U2: Big");

  // A used slot asks first; No leaves it alone.
  wxTEST_DIALOG(press(l.panel->openButton()),
                ExpectMessage(wxID_NO).Describe("There is already a wavetable loaded on this slot, replace it?"));
  EXPECT_EQ(l.sim.received("F0 3E 1A 7F 13"), 2048);

  // Held data is saved without a transfer; after Refresh it is received anew.
  l.select(kSlotKindUser, 3);
  wxTEST_DIALOG(press(l.panel->openButton()), ExpectFile(writeWaves(l.files, "Small", 8)));
  ASSERT_TRUE(l.settle());
  const std::string held = l.files.file("held.wtrs"), fresh = l.files.file("fresh.wtrs");
  wxTEST_DIALOG(press(l.panel->saveButton()), ExpectFile(held));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_EQ(l.sim.received("F0 3E 1A 7F 12"), 0);
  // Refresh drops the held copies, seen in the row colours going back to plain text, so the next
  // Save has to fetch the slot from the module.
  press(l.panel->refreshButton());
  ASSERT_TRUE(l.settle());
  EXPECT_EQ(l.panel->userList()->GetItemTextColour(2), LibraryPanel::kRowText);
  EXPECT_EQ(l.panel->userList()->GetItemTextColour(3), LibraryPanel::kRowText);
  wxTEST_DIALOG(press(l.panel->saveButton()), ExpectFile(fresh));
  ASSERT_TRUE(l.settle());
  // 8 * 1024 = 8192 bytes, which makes 128 bytes for each of the 64 requests.
  EXPECT_EQ(l.sim.received("F0 3E 1A 7F 12 01 03"), 64) << "8 waves of 1024 bytes";
  EXPECT_EQ(readBytes(fresh), readBytes(held)) << "what was sent came back byte for byte";

  // Edit works on the first selected row of the list used last.
  l.select(kSlotKindUser, 3);
  // Rows 3 and 5 are now both selected. Edit must take row 3, which the table's name, "Small",
  // confirms below.
  l.panel->userList()->SetItemState(5, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  press(l.panel->editButton());
  ASSERT_TRUE(pumpEventsUntil([&] { return l.e.frame->currentWavetable() != nullptr; }, 60000));
  EXPECT_STREQ(l.e.frame->currentWavetable()->nameString(), "Small");
  EXPECT_EQ(l.e.frame->currentWavetable()->header.waveCount, 8);
  EXPECT_EQ(l.e.frame->previewSource(), PREVIEW_WAVETABLE);
  EXPECT_FALSE(l.e.frame->isModified());

  // A module in its bootloader keeps no slots: the rows go blank.
  ASSERT_TRUE(l.settle());
  ASSERT_TRUE(l.e.frame->deviceWorker().start([](DeviceLink& link, WavetableTransfer&) { link.enterBootloader(); }));
  ASSERT_TRUE(pumpEventsUntil([&] { return !l.panel->IsEnabled(); }, 10000));
  EXPECT_EQ(l.cell(kSlotKindUser, 2, 1), "");
  EXPECT_FALSE(l.e.frame->wavetablePanel()->sendButton()->IsEnabled());
}

TEST(LibraryPanel, SendStoresTheEditorsTableInTheChosenSlot) {
  Library l;
  wxTEST_DIALOG(l.e.choose("File", "Open..."), ExpectFile(writeWaves(l.files, "Sent", 8)));
  ASSERT_NE(l.e.frame->currentWavetable(), nullptr);
  // Set by hand because a freshly opened file has no changes; without it the later check that Send
  // clears the flag would prove nothing.
  l.e.frame->document().setModified(true);
  WavetablePanel* tablePanel = l.e.frame->wavetablePanel();
  ASSERT_TRUE(tablePanel->sendButton()->IsEnabled());
  EXPECT_EQ(tablePanel->destination()->GetString(5), "U5: (empty)");
  // wxChoice sends no event for a selection made in code, so Send has to read the chosen slot when
  // it is pressed.
  tablePanel->destination()->SetSelection(5);
  press(tablePanel->sendButton());
  ASSERT_TRUE(l.settle());
  EXPECT_EQ(tablePanel->destination()->GetString(5), "U5: Sent");
  EXPECT_EQ(tablePanel->destination()->GetSelection(), 5);
  EXPECT_EQ(l.panel->userList()->GetItemTextColour(5), LibraryPanel::kRowCached);
  EXPECT_FALSE(l.e.frame->isModified()) << "sent counts as saved";

  // Received anew, the slot holds the editor's bytes.
  press(l.panel->refreshButton());
  ASSERT_TRUE(l.settle());
  l.select(kSlotKindUser, 5);
  const std::string back = l.files.file("back.wtrs");
  wxTEST_DIALOG(press(l.panel->saveButton()), ExpectFile(back));
  ASSERT_TRUE(l.settle());
  ASSERT_TRUE(std::filesystem::exists(back));
  const Wavetable& received = l.panel->slots().table(kSlotKindUser, 5);
  const Wavetable& sent = *l.e.frame->currentWavetable();
  // The lengths must match before the comparison, since memcmp reads sent.length bytes from both
  // tables.
  ASSERT_EQ(received.length, sent.length);
  EXPECT_EQ(std::memcmp(received.data(), sent.data(), sent.length), 0);
}

TEST(LibraryPanel, ASpeechSlotOpensInTextModeAsItsSungText) {
  Library l;
  SpeechEngine engine;
  // The result holds two tables: the speech data, which goes into the file and the slot, and the
  // sung waves, which the editor is expected to show once it has opened that slot.
  SpokenText spoken = renderText(engine, "hello there");
  ASSERT_TRUE(spoken.speech);
  spoken.speech->setName("Greeting");
  spoken.speech->setPath(l.files.file("speech.wtrs"));
  ASSERT_EQ(spoken.speech->writeWtrs(), 0);

  // A wavetable file has no place in a text-to-speech slot.
  l.select(kSlotKindSpeech, 37);
  ExpectMessage::Seen refused;
  wxTEST_DIALOG(press(l.panel->openButton()), ExpectFile(writeWaves(l.files, "Waves", 8)),
                ExpectMessage(wxID_OK, &refused));
  EXPECT_NE(refused.text.Find("text-to-speech slot takes only speech"), wxNOT_FOUND) << refused.text;
  EXPECT_EQ(l.sim.received("F0 3E 1A 7F 13 02"), 0);

  wxTEST_DIALOG(press(l.panel->openButton()), ExpectFile(spoken.speech->path()));
  ASSERT_TRUE(l.settle());
  EXPECT_EQ(l.cell(kSlotKindSpeech, 37, 1), "Greeting");
  l.activate(kSlotKindSpeech, 37);
  ASSERT_TRUE(pumpEventsUntil([&] { return l.e.frame->currentWavetable() != nullptr; }, 20000));
  EXPECT_EQ(l.e.frame->editorMode(), kTextMode);
  // The editor's table carries the spoken text as its name, while the slot's row shows the name
  // stored in the file, "Greeting".
  EXPECT_STREQ(l.e.frame->currentWavetable()->nameString(), "hello there");
  EXPECT_EQ(l.e.frame->currentWavetable()->header.waveCount, spoken.sung->header.waveCount);
  ASSERT_NE(l.e.frame->document().speechTable(), nullptr);
}

TEST(LibraryPanel, AFailedReceiveLeavesTheEditorAndTheFolderAsTheyWere) {
  // Every data reply arrives damaged; writes still go through.
  Library l({"--corrupt-every", "1"});
  l.select(kSlotKindUser, 4);
  wxTEST_DIALOG(press(l.panel->openButton()), ExpectFile(writeWaves(l.files, "Kept", 8)));
  ASSERT_TRUE(l.settle());
  ASSERT_EQ(l.cell(kSlotKindUser, 4, 1), "Kept");
  // Sending left a held copy of the slot. It has to go, or Save and Edit would use it and never
  // ask for the damaged data.
  press(l.panel->refreshButton());
  ASSERT_TRUE(l.settle());

  const std::string path = l.files.file("never.wtrs");
  ExpectMessage::Seen told;
  // The failure message opens from the event loop after press() has returned, so the wait belongs
  // inside the macro, where the expected dialogs are still answered.
  wxTEST_DIALOG(
      {
        press(l.panel->saveButton());
        pumpEventsUntil([&] { return !told.text.empty(); }, 60000);
      },
      ExpectFile(path), ExpectMessage(wxID_OK, &told));
  EXPECT_EQ(told.text, "Slot U4 could not be received: the module did not send all of its data. No file was written.");
  EXPECT_FALSE(std::filesystem::exists(path));

  // Cleared because the next wait ends as soon as the text is not empty; the old message would end
  // it at once.
  told = {};
  wxTEST_DIALOG(
      {
        press(l.panel->editButton());
        pumpEventsUntil([&] { return !told.text.empty(); }, 60000);
      },
      ExpectMessage(wxID_OK, &told));
  EXPECT_NE(told.text.Find("could not be received"), wxNOT_FOUND) << told.text;
  EXPECT_EQ(l.e.frame->currentWavetable(), nullptr) << "nothing half-received is opened";
  EXPECT_NE(l.panel->userList()->GetItemTextColour(4), LibraryPanel::kRowCached);
}

}  // namespace
