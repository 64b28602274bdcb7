// The main window as a user meets it: menus, modes, file commands, the
// module's status, preferences and the preview. Runs on a JACK server of its
// own (MIDI ports, the audio output "system") with zt3-sim as the module.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

#include "app/EditorFrame.h"
#include "app/FirmwareUpgradeDialog.h"
#include "app/PreferencesDialog.h"
#include "app/controls/Knob.h"
#include "app/controls/LyricsPanel.h"
#include "app/controls/PreviewPanel.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/device/DeviceLink.h"
#include "core/device/WavetableTransfer.h"
#include "core/model/Wavetable.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/tools/SimProcess.h"

// The preferences dialog answered by pressing its OK button.
template <>
class wxExpectModal<PreferencesDialog> : public wxExpectModalBase<PreferencesDialog> {
 public:
  using Action = std::function<void(PreferencesDialog&)>;
  explicit wxExpectModal(Action beforeOk = {}) : beforeOk_(std::move(beforeOk)) {}

 protected:
  int OnInvoked(PreferencesDialog* dialog) const override {
    if (beforeOk_) beforeOk_(*dialog);
    return dialog->confirm();
  }

 private:
  Action beforeOk_;
};

namespace {

// The firmware dialog, closed at once; the version it shows kept for the test.
class ExpectFirmwareDialog : public wxExpectModalBase<FirmwareUpgradeDialog, ExpectFirmwareDialog> {
 public:
  explicit ExpectFirmwareDialog(wxString* version) : version_(version) {}

 protected:
  int OnInvoked(FirmwareUpgradeDialog* dialog) const override {
    *version_ = dialog->versionText();
    return wxID_CANCEL;
  }

 private:
  wxString* version_;
};

std::string nameInFile(const std::string& path) {
  Wavetable table(path);
  EXPECT_EQ(table.readWtrs(), 0) << path;
  return table.nameString();
}

TEST(EditorFrame, ShowsItsTitle) {
  Editor e;
  EXPECT_TRUE(e.frame->IsShownOnScreen());
  EXPECT_EQ(e.frame->GetTitle(), "ZT3 Wavetable Editor");
  EXPECT_EQ(e.frame->GetName(), "frame");
}

TEST(EditorFrame, MenusCarryTheirLabelsAcceleratorsAndStockIdentifiers) {
  Editor e;
  wxMenuBar* bar = e.frame->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(3), "&Help");
  struct Item {
    const char* menu;
    const char* label;
    int flags;  // accelerator modifiers; -1 no accelerator
    int key;
  } items[] = {
      {"File", "New Wavetable", wxACCEL_CTRL, 'N'},
      {"File", "New Text Wavetable", wxACCEL_CTRL | wxACCEL_ALT, 'N'},
      {"File", "Open...", wxACCEL_CTRL, 'O'},
      {"File", "Save", wxACCEL_CTRL, 'S'},
      {"File", "Save as...", wxACCEL_CTRL | wxACCEL_ALT, 'S'},
      {"File", "Import Sample...", -1, 0},
      {"File", "Preferences...", -1, 0},
      {"File", "Export Text file...", -1, 0},
      {"Edit", "Select All", wxACCEL_CTRL, 'A'},
      {"Edit", "Deselect All", wxACCEL_NORMAL, WXK_ESCAPE},
      {"Edit", "Cut", wxACCEL_CTRL, 'X'},
      {"Edit", "Copy", wxACCEL_CTRL, 'C'},
      {"Edit", "Paste", wxACCEL_CTRL, 'V'},
      {"Device", "Scan Devices", -1, 0},
      {"Device", "Upgrade Firmware...", -1, 0},
      {"Device", "Calibrate CV offsets...", -1, 0},
  };
  for (const auto& it : items) {
    const int id = e.id(it.menu, it.label);
    ASSERT_NE(id, wxNOT_FOUND) << it.label;
    const wxMenuItem* item = bar->FindItem(id);
    // Stock items get their help text from the toolkit.
    if (!wxIsStockID(id)) EXPECT_TRUE(item->GetHelp().empty()) << it.label;
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (it.flags < 0) {
      EXPECT_FALSE(accel) << it.label;
      continue;
    }
    ASSERT_TRUE(accel) << it.label;
    EXPECT_EQ(accel->GetFlags(), it.flags) << it.label;
    EXPECT_EQ(accel->GetKeyCode(), it.key) << it.label;
  }
  for (const auto& [id, menu] : {std::pair{wxID_PREFERENCES, "File"},
                                 {wxID_EXIT, "File"},
                                 {wxID_CUT, "Edit"},
                                 {wxID_COPY, "Edit"},
                                 {wxID_PASTE, "Edit"},
                                 {wxID_ABOUT, "Help"}})
    EXPECT_TRUE(bar->FindItem(id)) << menu << " item " << id;
  EXPECT_EQ(e.id("Edit", "Cut"), wxID_CUT);
}

TEST(EditorFrame, StartsInSampleModeWithNoDeviceAndWritesItsPreferences) {
  Editor e;
  EXPECT_EQ(e.frame->editorMode(), 1);
  EXPECT_EQ(e.frame->previewSource(), PREVIEW_SAMPLE);
  EXPECT_EQ(e.frame->currentWavetable(), nullptr);
  EXPECT_EQ(e.status(), "No device connected");
  EXPECT_TRUE(e.enabled("Device", "Scan Devices"));
  EXPECT_FALSE(e.enabled("Device", "Upgrade Firmware..."));
  EXPECT_FALSE(e.enabled("Device", "Calibrate CV offsets..."));
  // "None" matches no device: the JACK server's one output, the default,
  // plays the previews, the name stays as stored, and there is no keyboard.
  EXPECT_EQ(e.frame->preferences().audioOutIndex, 0);
  EXPECT_TRUE(e.frame->hasAudioOutput());
  EXPECT_EQ(e.frame->preferences().keyboardIndex, -1);
  EXPECT_FALSE(e.frame->hasMidiKeyboard());
  const auto bytes = readBytes(e.settingsFile());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("[Global]\r\nAudioOut = \"None\"\r\nKeyboard = \"None\"\r\n"), std::string::npos) << text;
}

TEST(EditorFrame, SwitchingModesTwiceLeavesOnePanelInTheLeftColumn) {
  Editor e;
  for (const int mode : {2, 1, 2, 2, 1}) {
    e.frame->setEditorMode(mode);
    EXPECT_EQ(e.frame->editorMode(), mode);
    wxWindow* shown = mode == 2 ? static_cast<wxWindow*>(e.frame->lyricsPanel()) : e.frame->samplePanel();
    wxWindow* hidden = mode == 2 ? e.frame->samplePanel() : static_cast<wxWindow*>(e.frame->lyricsPanel());
    EXPECT_TRUE(shown->IsShown()) << mode;
    EXPECT_FALSE(hidden->IsShown()) << mode;
    EXPECT_TRUE(e.frame->GetSizer()->GetItem(shown, true)) << mode;
    EXPECT_FALSE(e.frame->GetSizer()->GetItem(hidden, true)) << mode;
  }
}

// The window opens whole on a 1280-pixel-wide screen in either mode, the
// size of the smallest screens musicians still edit on.
TEST(EditorFrame, FitsOnAScreen1280PixelsWideInBothModes) {
  Editor e;
  for (const int mode : {1, 2, 1}) {
    e.frame->setEditorMode(mode);
    const wxSize least = e.frame->GetSizer()->GetMinSize();
    EXPECT_LE(e.frame->GetMinSize().x, 1280) << "mode " << mode;
    EXPECT_LE(least.x, 1280) << "mode " << mode << ": sample panel " << e.frame->samplePanel()->GetMinSize().x
                             << ", wavetable panel " << e.frame->wavetablePanel()->GetMinSize().x << ", library "
                             << e.frame->libraryPanel()->GetMinSize().x;
    EXPECT_LE(e.frame->GetSize().x, 1280) << "mode " << mode;
  }
}

TEST(EditorFrame, SaveWritesBackToTheOpenedFileAndSaveAsMovesThePath) {
  Editor e;
  TempDir files;
  const std::string first = writeTable(files, "first.wtrs");
  const std::string second = files.file("second.wtrs");

  // Without a table Save and Save as do nothing, not even ask for a file.
  EXPECT_NO_DIALOG(e.choose("File", "Save"));
  EXPECT_NO_DIALOG(e.choose("File", "Save as..."));

  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(first));
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  EXPECT_EQ(e.frame->currentWavetable()->path(), first);
  EXPECT_STREQ(e.frame->currentWavetable()->nameString(), "Sines");

  e.frame->currentWavetable()->setName("Edited");
  e.frame->document().setModified(true);
  EXPECT_NO_DIALOG(e.choose("File", "Save"));
  EXPECT_EQ(nameInFile(first), "Edited");
  EXPECT_FALSE(e.frame->isModified()) << "saved edits are not asked about again";

  wxTEST_DIALOG(e.choose("File", "Save as..."), ExpectFile(second));
  EXPECT_EQ(e.frame->currentWavetable()->path(), second);
  e.frame->currentWavetable()->setName("Again");
  EXPECT_NO_DIALOG(e.choose("File", "Save"));
  EXPECT_EQ(nameInFile(second), "Again");
  EXPECT_EQ(nameInFile(first), "Edited");

  // Cancel changes nothing.
  wxTEST_DIALOG(e.choose("File", "Save as..."), ExpectFile("", wxID_CANCEL));
  EXPECT_EQ(e.frame->currentWavetable()->path(), second);

  // A save that fails says so and keeps the path the table had (no file
  // can be made in /proc, whoever runs the test).
  e.frame->document().setModified(true);
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(e.choose("File", "Save as..."), ExpectFile("/proc/third.wtrs"), ExpectMessage(wxID_OK, &seen));
  EXPECT_EQ(seen.caption, "Wave editor");
  EXPECT_EQ(seen.text, "Cannot access the file !");
  EXPECT_TRUE(seen.style & wxICON_ERROR);
  EXPECT_EQ(e.frame->currentWavetable()->path(), second);
  EXPECT_TRUE(e.frame->isModified()) << "edits that could not be saved are still unsaved";
}

TEST(EditorFrame, OpenOfABrokenFileTellsWhyAndKeepsTheTable) {
  Editor e;
  TempDir files;
  const std::string good = writeTable(files, "good.wtrs");
  writeBytes(files.file("bad.wtrs"), {1, 2, 3});
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(good));
  const Wavetable* before = e.frame->currentWavetable();
  ASSERT_NE(before, nullptr);
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(files.file("bad.wtrs")), ExpectMessage(wxID_OK, &seen));
  EXPECT_EQ(seen.text, "Bad wavetable file format !");
  EXPECT_EQ(e.frame->currentWavetable(), before);
}

TEST(EditorFrame, MenusAreGreyWhileTheWavetablePreviewPlays) {
  Editor e;
  ASSERT_TRUE(e.frame->hasAudioOutput());
  TempDir files;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "t.wtrs")));
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  e.frame->setPreviewSource(PREVIEW_WAVETABLE);

  const char* const greyed[][2] = {{"File", "New Wavetable"}, {"File", "New Text Wavetable"},
                                   {"File", "Open..."},       {"Edit", "Select All"},
                                   {"Edit", "Deselect All"},  {"Edit", "Cut"},
                                   {"Edit", "Copy"},          {"Edit", "Paste"}};
  const char* const kept[][2] = {{"File", "Save"}, {"File", "Save as..."}, {"File", "Preferences..."}};
  // A key of the on-screen keyboard plays the wavetable; a marker follows it.
  e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, 60, true);
  ASSERT_TRUE(pumpEventsUntil([&] { return !e.enabled("File", "Open..."); }));
  EXPECT_EQ(e.frame->previewEngine().state(), PREVIEW_WAVETABLE);
  for (const auto& item : greyed) EXPECT_FALSE(e.enabled(item[0], item[1])) << item[1];
  for (const auto& item : kept) EXPECT_TRUE(e.enabled(item[0], item[1])) << item[1];
  EXPECT_TRUE(e.frame->GetMenuBar()->IsEnabled(wxID_EXIT));
  const WaveDisplay* display = e.frame->wavetablePanel()->display();
  EXPECT_TRUE(display->marker(1).flags & MARKER_VISIBLE);
  EXPECT_FALSE(e.frame->wavetablePanel()->contextMenu()->IsEnabled(wxID_CUT));

  e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
  ASSERT_TRUE(pumpEventsUntil([&] { return e.enabled("File", "Open..."); }));
  EXPECT_EQ(e.frame->previewEngine().state(), ENGINE_IDLE);
  for (const auto& item : greyed) EXPECT_TRUE(e.enabled(item[0], item[1])) << item[1];
  EXPECT_FALSE(display->marker(1).flags & MARKER_VISIBLE);
  EXPECT_TRUE(e.frame->wavetablePanel()->contextMenu()->IsEnabled(wxID_CUT));

  // A context menu opened before a key started the voice still offers its
  // operations: choosing one edits the table while the voice plays on, from
  // its own copy.
  e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, 60, true);
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().state() == PREVIEW_WAVETABLE; }));
  const int normalize = e.frame->wavetablePanel()->contextMenu()->FindItem("Normalize wavetable");
  ASSERT_NE(normalize, wxNOT_FOUND);
  wxCommandEvent chosen(wxEVT_MENU, normalize);
  e.frame->wavetablePanel()->ProcessWindowEvent(chosen);
  EXPECT_EQ(e.frame->previewEngine().state(), PREVIEW_WAVETABLE);
  EXPECT_TRUE(e.frame->isModified()) << "the operation ran";
  e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
}

TEST(EditorFrame, AKeyPlayedWhileAMessageIsUpPlaysTheNewTable) {
  // Opening a table larger than a user slot shows a message once the table
  // is the editor's; the event loop runs meanwhile, so a MIDI keyboard (here
  // the on-screen keyboard it plays through) can start a note. The note
  // plays the table just opened; the one it replaced is gone.
  Editor e;
  ASSERT_TRUE(e.frame->hasAudioOutput());
  TempDir files;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "small.wtrs")));
  e.frame->setPreviewSource(PREVIEW_WAVETABLE);
  auto big = makeTable(300, 256);
  big->setPath(files.file("big.wtrs"));
  ASSERT_EQ(big->writeWtrs(), 0);

  const unsigned taken = e.frame->previewEngine().wavetablesTaken();
  ExpectMessage::Seen seen;
  auto pressKey = [&] {
    e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, 60, true);
    EXPECT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().state() == PREVIEW_WAVETABLE; }));
  };
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(files.file("big.wtrs")),
                ExpectMessage(wxID_OK, &seen, pressKey));
  EXPECT_EQ(seen.text, "The imported wavetable is larger than user slot capacity!");
  ASSERT_EQ(e.frame->currentWavetable()->header.waveCount, 300);
  // The voice takes its own copy of the new table and sounds on.
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().wavetablesTaken() > taken; }));
  EXPECT_EQ(e.frame->previewEngine().state(), PREVIEW_WAVETABLE);
  e.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
  EXPECT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().state() == ENGINE_IDLE; }));
}

TEST(EditorFrame, UnsavedChangesAreNeverDroppedUnasked) {
  Editor e;
  TempDir files;
  const std::string path = writeTable(files, "t.wtrs");
  // Nothing changed: New asks nothing.
  EXPECT_NO_DIALOG(e.choose("File", "New Wavetable"));
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(path));
  const Wavetable* table = e.frame->currentWavetable();
  ASSERT_NE(table, nullptr);
  e.frame->setPreviewSource(PREVIEW_WAVETABLE);
  e.choose("Edit", "Copy");   // the wave under the cursor...
  e.choose("Edit", "Paste");  // ...once more
  ASSERT_EQ(table->header.waveCount, 9);
  ASSERT_TRUE(e.frame->isModified());

  // No keeps everything, whichever command asked.
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(e.choose("File", "New Wavetable"), ExpectMessage(wxID_NO, &seen));
  EXPECT_EQ(seen.caption, "Confirmation");
  EXPECT_EQ(seen.text, "Discard changes?");
  EXPECT_TRUE(seen.style & wxICON_QUESTION);
  wxTEST_DIALOG(e.choose("File", "New Text Wavetable"), ExpectMessage(wxID_NO));
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(path), ExpectMessage(wxID_NO));
  wxTEST_DIALOG(e.choose(wxID_EXIT), ExpectMessage(wxID_NO));
  bool closed = true;
  wxTEST_DIALOG(closed = e.frame->Close(), ExpectMessage(wxID_NO));
  EXPECT_FALSE(closed);
  EXPECT_EQ(e.frame->currentWavetable(), table);
  EXPECT_EQ(table->header.waveCount, 9);
  EXPECT_EQ(e.frame->editorMode(), 1);
  EXPECT_TRUE(e.frame->IsShown());

  // Yes lets the command go on.
  wxTEST_DIALOG(e.choose("File", "New Wavetable"), ExpectMessage(wxID_YES));
  EXPECT_EQ(e.frame->currentWavetable(), nullptr);
  EXPECT_FALSE(e.frame->isModified());
  EXPECT_EQ(e.frame->previewSource(), PREVIEW_SAMPLE);
}

// The Position field speaks of the table on show: another table keeps the
// knob's place and shows which of its own waves that is.
TEST(EditorFrame, ThePositionFieldFollowsTheTableOpened) {
  Editor e;
  TempDir files;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "eight.wtrs")));
  PreviewPanel* preview = e.frame->previewPanel();
  preview->showPosition(6, 8);
  ASSERT_EQ(preview->positionField()->GetValue(), 6);
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "thirty-two.wtrs", 32)));
  EXPECT_EQ(preview->positionField()->GetMax(), 32);
  EXPECT_EQ(preview->positionField()->GetValue(), 24);
  EXPECT_FLOAT_EQ(preview->positionKnob()->getValue(), 0.75f);
}

TEST(EditorFrame, EditCommandsFollowThePreviewSource) {
  Editor e;
  TempDir files;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "t.wtrs")));
  WavetablePanel* panel = e.frame->wavetablePanel();
  // With no recording, the table just opened is what the keyboard plays.
  EXPECT_EQ(e.frame->previewSource(), PREVIEW_WAVETABLE);
  // The sample is the source: the wavetable is left alone.
  e.frame->setPreviewSource(PREVIEW_SAMPLE);
  e.choose("Edit", "Select All");
  e.choose("Edit", "Cut");
  EXPECT_EQ(e.frame->currentWavetable()->header.waveCount, 8);
  EXPECT_FALSE(e.frame->isModified());
  // The wavetable is the source: its panel takes the commands.
  e.frame->setPreviewSource(PREVIEW_WAVETABLE);
  e.choose("Edit", "Select All");
  EXPECT_EQ(panel->selectedWaves().count, 8);
  e.choose("Edit", "Copy");
  e.choose("Edit", "Paste");
  EXPECT_EQ(e.frame->currentWavetable()->header.waveCount, 16);
  // In text mode the selection commands still reach the wavetable when the
  // lyrics do not have the focus.
  e.frame->setEditorMode(2);
  e.choose("Edit", "Deselect All");
  EXPECT_FALSE(panel->display()->isRangeVisible(0));
}

TEST(EditorFrame, AnExternalKeyboardPlaysThroughTheOnScreenOne) {
  RtMidiOut keys(RtMidi::UNIX_JACK, "Keys");
  keys.openVirtualPort("out");
  Editor e("Keys");
  ASSERT_TRUE(e.frame->hasMidiKeyboard());
  EXPECT_EQ(e.frame->preferences().keyboard, "Keys:out");
  e.frame->setPreviewSource(PREVIEW_SINE);
  pumpEventsUntil([] { return false; }, 200);  // the connection settles

  auto send = [&](std::vector<unsigned char> message) { keys.sendMessage(&message); };
  // Note on, channel 16; note off for another key; note on with velocity 0.
  send({0x9F, 60, 100});
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->keyboard()->pressedKey() == 60; }));
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().state() == PREVIEW_SINE; }));
  send({0x80, 62, 0});
  pumpEventsUntil([] { return false; }, 200);
  EXPECT_EQ(e.frame->keyboard()->pressedKey(), 60);
  send({0x90, 60, 0});
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->keyboard()->pressedKey() == -1; }));
  EXPECT_TRUE(pumpEventsUntil([&] { return e.frame->previewEngine().state() == ENGINE_IDLE; }));
}

TEST(EditorFrame, DeviceStatusFollowsTheModule) {
  Editor e;
  ASSERT_EQ(e.status(), "No device connected");
  const std::string identityRequest = "F0 7E 7F 06 01 F7";

  // A module on new ports is found by the next poll.
  {
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
    EXPECT_TRUE(e.enabled("Device", "Calibrate CV offsets..."));
    EXPECT_TRUE(e.enabled("Device", "Scan Devices"));
    EXPECT_TRUE(e.enabled("Device", "Upgrade Firmware..."));
    wxString version;
    wxTEST_DIALOG(e.choose("Device", "Upgrade Firmware..."), ExpectFirmwareDialog(&version));
    EXPECT_EQ(version, "1.09");

    // Cancel in the calibration box sends nothing; OK sends the command.
    ExpectMessage::Seen seen;
    wxTEST_DIALOG(e.choose("Device", "Calibrate CV offsets..."), ExpectMessage(wxID_CANCEL, &seen));
    EXPECT_EQ(seen.caption, "Calibrate CV offsets");
    EXPECT_EQ(seen.text, "Remove all CV input connections and press OK");
    wxTEST_DIALOG(e.choose("Device", "Calibrate CV offsets..."), ExpectMessage(wxID_OK));
    ASSERT_TRUE(pumpEventsUntil([&] { return sim.received("F6") == 1; }));

    // Two requests for a scan before the next poll make one search.
    // The poll that searches asks the module's status after the search;
    // once that has come the poll is over, and only a new request could
    // make another search.
    const int searches = sim.received(identityRequest);
    e.choose("Device", "Scan Devices");
    e.choose("Device", "Scan Devices");
    ASSERT_TRUE(pumpEventsUntil(
        [&] {
          const std::string log = sim.log();
          const std::size_t search = log.rfind("<- " + identityRequest);
          return sim.received(identityRequest) > searches && log.find("<- F0 3E 1A 7F 72", search) != std::string::npos;
        },
        10000));
    EXPECT_EQ(sim.received(identityRequest), searches + 1);
    EXPECT_EQ(sim.received("F6"), 1);
  }
  ASSERT_TRUE(pumpEventsUntil([&] { return e.status() == "No device connected"; }, 10000));
  EXPECT_FALSE(e.enabled("Device", "Calibrate CV offsets..."));

  // A module that does not answer stays unknown until one that does comes.
  {
    SimProcess mute({"--no-identity"});
    ASSERT_TRUE(mute.ready());
    ASSERT_TRUE(pumpEventsUntil([&] { return mute.received(identityRequest) > 0; }, 10000));
    EXPECT_EQ(e.status(), "No device connected");
  }
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  e.choose("Device", "Scan Devices");
  EXPECT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
}

TEST(EditorFrame, ADeviceJobShowsCancelAndGreysTheDeviceCommandsUntilItEnds) {
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  Editor e;
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  wxWindow* cancel = wxWindow::FindWindowByName("cancel_device_job", e.frame);
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->IsShown());

  // A job that holds the worker until the test lets it go, then looks, as
  // a transfer does before its next chunk, whether it was cancelled.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> stopped{false};
  ASSERT_TRUE(e.frame->deviceWorker().start([&, released](DeviceLink& link, WavetableTransfer&) {
    released.wait();
    stopped = link.sink().cancelRequested();
  }));
  ASSERT_TRUE(pumpEventsUntil([&] { return cancel->IsShown(); }));
  EXPECT_FALSE(e.enabled("Device", "Calibrate CV offsets...")) << "one device job at a time";
  EXPECT_FALSE(e.enabled("Device", "Scan Devices"));
  EXPECT_TRUE(e.enabled("File", "Open...")) << "the window stays usable";

  wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
  click.SetEventObject(cancel);
  cancel->ProcessWindowEvent(click);
  release.set_value();
  ASSERT_TRUE(pumpEventsUntil([&] { return !cancel->IsShown(); }));
  EXPECT_TRUE(stopped.load());
  EXPECT_TRUE(e.enabled("Device", "Calibrate CV offsets..."));
  EXPECT_TRUE(e.enabled("Device", "Scan Devices"));
}

TEST(EditorFrame, PreferencesOkWithoutAChangeWritesNothingAndKeepsTheDevices) {
  Editor e;
  ASSERT_EQ(std::remove(e.settingsFile().c_str()), 0);
  const AudioOutput* output = e.frame->audioOutput();
  ASSERT_NE(output, nullptr);
  wxTEST_DIALOG(e.choose("File", "Preferences..."), wxExpectModal<PreferencesDialog>());
  EXPECT_FALSE(std::filesystem::exists(e.settingsFile()));
  EXPECT_EQ(e.frame->audioOutput(), output) << "the stream was not reopened";
}

TEST(EditorFrame, PreferencesNeverOfferTheModulesPortAsAKeyboard) {
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  RtMidiOut keys(RtMidi::UNIX_JACK, "Keys");
  keys.openVirtualPort("out");
  Editor e;
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  const std::string modulePort = e.frame->deviceState().inputPortName;
  ASSERT_NE(modulePort.find("ZT3 Simulator"), std::string::npos) << modulePort;

  wxArrayString offered;
  wxTEST_DIALOG(e.choose("File", "Preferences..."), wxExpectModal<PreferencesDialog>([&](PreferencesDialog& d) {
                  EXPECT_EQ(d.GetTitle(), "Editor preferences");
                  offered = d.midiChoice()->GetStrings();
                  // Choose the keyboard, as a user would.
                  const int keysItem = d.midiChoice()->FindString(offered.Last());
                  d.midiChoice()->SetSelection(keysItem);
                  wxCommandEvent chosen(wxEVT_CHOICE, d.midiChoice()->GetId());
                  chosen.SetEventObject(d.midiChoice());
                  chosen.SetInt(keysItem);
                  d.midiChoice()->ProcessWindowEvent(chosen);
                }));
  ASSERT_EQ(offered.size(), 2u) << "None and the keyboard";
  EXPECT_EQ(offered[0], "None");
  EXPECT_NE(offered[1].find("Keys"), wxNOT_FOUND) << offered[1];
  EXPECT_EQ(offered.Index(wxString(modulePort)), wxNOT_FOUND);
  EXPECT_TRUE(e.frame->hasMidiKeyboard());
  EXPECT_EQ(e.frame->preferences().keyboard, offered[1].utf8_string());
  const auto bytes = readBytes(e.settingsFile());
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Keyboard = \"" + offered[1].utf8_string() + "\"\r\n"),
            std::string::npos);
}

TEST(EditorFrame, AboutNamesTheLibrariesAndTheVersion) {
  Editor e;
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(e.choose(wxID_ABOUT), ExpectMessage(wxID_OK, &seen));
  EXPECT_TRUE(seen.style & wxICON_INFORMATION);
  const wxString text = seen.text;
  EXPECT_TRUE(text.EndsWith("\n\nZT3 Wavetable Editor V1.09")) << text;
  const int uses = text.Find("\n\nThis software makes use of:\n\nRtAudio: realtime audio i/o C++ classes\nCopyright");
  const int midi = text.Find("\n\nRtMidi: realtime MIDI i/o C++ classes\nCopyright");
  EXPECT_GT(uses, 0) << text;
  EXPECT_GT(midi, uses) << text;
}

}  // namespace
