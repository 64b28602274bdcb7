// The firmware upgrade dialog driven through its buttons and file dialog,
// with the upgrade running on a device worker over the in-memory module.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <future>
#include <string>
#include <vector>

#include "app/FirmwareUpgradeDialog.h"
#include "core/device/DeviceLink.h"
#include "core/device/SimulatedTransport.h"
#include "ports/device/DeviceWorker.h"
#include "tests/core/TempDir.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

const char kEnterBootloader[] = "F0 3E 1A 7F 70";
const char kFirmwareBlock[] = "F0 3E 1A 7F 77";

// Two firmware blocks with text and a message that is no block around them:
// 38 bytes, the blocks ending at bytes 23 and 34.
Bytes twoBlocks() {
  Bytes file = {'Z', 'T', '3', '\n', 0xF0, 0x3E, 0x1A, 0x7F, 0x10, 1, 2, 3, 4, 0xF7};
  const Bytes first = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 4, 0xF7};
  const Bytes second = {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 5, 6, 7, 8, 9, 0xF7};
  file.insert(file.end(), first.begin(), first.end());
  file.insert(file.end(), second.begin(), second.end());
  file.insert(file.end(), {'e', 'n', 'd'});
  return file;
}

// A block one byte too short to be a firmware block.
Bytes noBlock() { return {0xF0, 0x3E, 0x1A, 0x7F, 0x77, 1, 2, 3, 0xF7}; }

// The in-memory module, found by a worker of its own.
struct Module {
  explicit Module(SimOptions options = {}) : midi(options) {}
  SimulatedTransport midi;
  TransferSink sink;
  DeviceWorker worker{midi, sink, {}};
};

// The dialog shown as the main window shows it, destroyed before the worker.
struct Shown {
  // A failed toolkit assertion fails the test instead of waiting in a dialog.
  wxAssertHandler_t previousHandler = wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& function, const wxString& condition, const wxString& message) {
        ADD_FAILURE() << "wx assertion " << condition << " (" << message << ") at " << file << ":" << line;
      });
  FirmwareUpgradeDialog* dialog;

  explicit Shown(DeviceWorker& worker) : dialog(new FirmwareUpgradeDialog(nullptr, worker, worker.state())) {
    dialog->Show();
  }
  ~Shown() {
    destroyAndWait(dialog);
    wxSetAssertHandler(previousHandler);
  }
  FirmwareUpgradeDialog* operator->() const { return dialog; }
};

// A click as the user makes it: a disabled button takes none.
bool press(wxButton* button) {
  if (!button->IsEnabled()) return false;
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
  return true;
}

void choose(const Shown& d, const std::string& path) {
  wxTEST_DIALOG(EXPECT_TRUE(press(d->selectButton())), ExpectFile(path));
}

bool escapeClosesIt(const Shown& d) {
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(d.dialog);
  d->ProcessWindowEvent(escape);
  return !d->IsShown();
}

// Every status text the dialog shows, in order. The job's reports arrive as
// calls queued on the dialog; each is run here and the text read after it,
// so that a text replaced within one turn of the event loop is seen too.
struct StatusLog {
  explicit StatusLog(const Shown& d) {
    FirmwareUpgradeDialog* dialog = d.dialog;
    dialog->Bind(wxEVT_ASYNC_METHOD_CALL, [this, dialog](wxAsyncMethodCallEvent& call) {
      call.Execute();
      const std::string text = dialog->statusText().utf8_string();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    });
  }
  Texts texts;
};

TEST(FirmwareUpgradeDialog, StartWaitsForAFileAndTheLabelShowsItsName) {
  Module m;
  ASSERT_TRUE(pumpEventsUntil([&] { return m.worker.state().connected; }));
  TempDir dir;
  // A name the toolkit could take for a mnemonic must show as it is.
  const std::string path = dir.file("r&d update.syx");
  writeBytes(path, twoBlocks());
  Shown d(m.worker);
  EXPECT_EQ(d->GetTitle().utf8_string(), "Firmware Upgrade");
  EXPECT_EQ(d->versionText().utf8_string(), "1.09");
  EXPECT_EQ(d->fileLabel().utf8_string(), "./.");
  EXPECT_EQ(d->statusText().utf8_string(), "");
  EXPECT_FALSE(press(d->startButton()));

  wxTEST_DIALOG(EXPECT_TRUE(press(d->selectButton())), ExpectFile(path, wxID_CANCEL));
  EXPECT_EQ(d->fileLabel().utf8_string(), "./.") << "Cancel changes nothing";
  EXPECT_FALSE(d->startButton()->IsEnabled());

  choose(d, path);
  EXPECT_EQ(d->fileLabel().utf8_string(), "r&d update.syx");
  EXPECT_TRUE(d->startButton()->IsEnabled());
  EXPECT_EQ(m.midi.received(kEnterBootloader), 0) << "choosing a file leaves the module alone";
}

TEST(FirmwareUpgradeDialog, AnUpgradeRunsOnTheWorkerAndEndsWithAVerdict) {
  const wxColour black("Black"), red("Red");
  struct Case {
    const char* what;
    SimOptions options;
    bool inBootloader;  // the module runs its bootloader when the dialog opens
    Bytes file;
    std::string version;
    Texts statuses;
    wxColour colour;
    int gauge;
    int blocks;  // firmware blocks the module received
    int enters;  // requests to enter the bootloader
  } cases[] = {
      {"a good file",
       {.firmwareVersion = 0x1234},
       false,
       twoBlocks(),
       "2.34",
       {"Activating bootloader", "Transferring file", "Firmware upgrade finished successfully"},
       black,
       100,
       2,
       1},
      {"a module that stays in its bootloader",
       {.stuckBootloader = true},
       false,
       twoBlocks(),
       "1.09",
       {"Activating bootloader", "Transferring file", "Error: firmware was not written correctly"},
       red,
       34 * 100 / 38,  // where the last block ends
       2,
       1},
      {"a module that never enters its bootloader",
       {.noBootloader = true},
       false,
       twoBlocks(),
       "1.09",
       {"Activating bootloader", "Error: could not enter bootloader"},
       red,
       0,
       0,
       1},
      {"a file without a firmware block",
       {},
       false,
       noBlock(),
       "1.09",
       {"Error: the file holds no firmware block"},
       red,
       0,
       0,
       0},
      {"a module already in its bootloader",
       {},
       true,
       twoBlocks(),
       "n/a\n",
       {"Transferring file", "Firmware upgrade finished successfully"},
       black,
       100,
       2,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Module m(c.options);
    ASSERT_TRUE(pumpEventsUntil([&] { return m.worker.state().connected; }));
    if (c.inBootloader) {
      ASSERT_TRUE(m.worker.start([](DeviceLink& link, WavetableTransfer&) { link.enterBootloader(); }));
      ASSERT_TRUE(pumpEventsUntil([&] { return m.worker.state().bootloader && !m.worker.busy(); }));
    }
    TempDir dir;
    writeBytes(dir.file("update.syx"), c.file);
    Shown d(m.worker);
    EXPECT_EQ(d->versionText().utf8_string(), c.version);
    StatusLog log(d);
    choose(d, dir.file("update.syx"));
    const int entersBefore = m.midi.received(kEnterBootloader);

    ASSERT_TRUE(press(d->startButton()));
    EXPECT_TRUE(d->isUpgrading());
    EXPECT_FALSE(d->startButton()->IsEnabled());
    EXPECT_FALSE(d->selectButton()->IsEnabled());
    EXPECT_EQ(d->statusColour(), black);
    ASSERT_TRUE(pumpEventsUntil([&] { return !d->isUpgrading(); }));

    EXPECT_EQ(log.texts, c.statuses);
    EXPECT_EQ(d->statusColour(), c.colour);
    EXPECT_EQ(d->gaugeValue(), c.gauge);
    EXPECT_FALSE(d->startButton()->IsEnabled()) << "until a file is chosen again";
    EXPECT_TRUE(d->selectButton()->IsEnabled());
    EXPECT_EQ(d->versionText().utf8_string(), c.version) << "the version line is not updated";
    EXPECT_EQ(m.midi.received(kFirmwareBlock), c.blocks);
    EXPECT_EQ(m.midi.received(kEnterBootloader) - entersBefore, c.enters);
  }
}

TEST(FirmwareUpgradeDialog, StaysOpenAndKeepsItsFileWhileTheModuleIsFlashed) {
  Module m;
  ASSERT_TRUE(pumpEventsUntil([&] { return m.worker.state().connected; }));
  TempDir dir;
  writeBytes(dir.file("update.syx"), twoBlocks());
  Shown d(m.worker);
  choose(d, dir.file("update.syx"));

  ASSERT_TRUE(press(d->startButton()));
  // The job's reports reach the dialog only through the event loop, which
  // nothing here runs: the upgrade is still running for the dialog.
  EXPECT_FALSE(escapeClosesIt(d));
  EXPECT_FALSE(d->Close()) << "the title bar's close is refused";
  EXPECT_FALSE(press(d->selectButton()));

  ASSERT_TRUE(pumpEventsUntil([&] { return !d->isUpgrading(); }));
  EXPECT_EQ(d->statusText().utf8_string(), "Firmware upgrade finished successfully");
  EXPECT_TRUE(escapeClosesIt(d));
}

TEST(FirmwareUpgradeDialog, ABusyWorkerIsReportedAndTheFileCanBeTriedAgain) {
  Module m;
  ASSERT_TRUE(pumpEventsUntil([&] { return m.worker.state().connected; }));
  TempDir dir;
  writeBytes(dir.file("update.syx"), twoBlocks());
  Shown d(m.worker);
  choose(d, dir.file("update.syx"));

  // Another job holds the worker until the test lets it go.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(m.worker.start([released](DeviceLink&, WavetableTransfer&) { released.wait(); }));
  const bool pressed = press(d->startButton());
  const bool upgrading = d->isUpgrading();
  release.set_value();
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(upgrading);
  EXPECT_NE(d->statusText().Find("busy"), wxNOT_FOUND) << d->statusText();
  EXPECT_EQ(d->statusColour(), wxColour("Red"));
  EXPECT_EQ(m.midi.received(kEnterBootloader), 0);

  ASSERT_TRUE(pumpEventsUntil([&] { return !m.worker.busy(); }));
  ASSERT_TRUE(press(d->startButton())) << "nothing was sent, so the same file may be tried again";
  ASSERT_TRUE(pumpEventsUntil([&] { return !d->isUpgrading(); }));
  EXPECT_EQ(d->statusText().utf8_string(), "Firmware upgrade finished successfully");
  EXPECT_EQ(d->statusColour(), wxColour("Black"));
}

}  // namespace
