// Device > Back Up Module... and Restore Module... against zt3-sim: the
// folder chosen, nothing replaced unasked, a report per slot, and the
// module brought back as it was.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ModuleReportDialog.h"
#include "app/controls/LibraryPanel.h"
#include "core/device/DeviceLink.h"
#include "core/device/ProtocolConstants.h"
#include "core/device/WavetableTransfer.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/tools/SimProcess.h"

namespace {

// The report at the end of a job, closed with OK; its texts kept for the test.
class ExpectReport : public wxExpectModalBase<ModuleReportDialog, ExpectReport> {
 public:
  struct Seen {
    wxString title, summary, details;
  };
  explicit ExpectReport(Seen* seen) : seen_(seen) {}

 protected:
  int OnInvoked(ModuleReportDialog* dialog) const override {
    *seen_ = {dialog->GetTitle(), dialog->summary(), dialog->details()};
    return wxID_OK;
  }

 private:
  Seen* seen_;
};

// Sends a small table into a user slot through the device worker, as the
// library's Open... does.
void storeTable(Editor& e, int slot, const char* name) {
  auto table = makeTable(8, 256);
  const auto bytes = randomBytes(table->length, static_cast<unsigned>(slot));
  std::copy(bytes.begin(), bytes.end(), table->data());
  table->setName(name);
  std::shared_ptr<Wavetable> shared = std::move(table);
  bool done = false;
  ASSERT_TRUE(e.frame->deviceWorker().start([&, shared](DeviceLink&, WavetableTransfer& transfer) {
    WavetableHeader readBack{};
    EXPECT_TRUE(transfer.sendWavetable(kSlotKindUser, slot, *shared, readBack));
    e.frame->CallAfter([&] { done = true; });
  }));
  ASSERT_TRUE(pumpEventsUntil([&] { return done && !e.frame->deviceWorker().busy(); }, 20000));
}

TEST(ModuleBackupCommands, BackUpAsksBeforeReplacingAndRestoreBringsTheSlotsBack) {
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  Editor e;
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  ASSERT_TRUE(e.enabled("Device", "Back Up Module..."));
  storeTable(e, 1, "First");
  storeTable(e, 7, "Seventh");

  // The platform's folder dialog cannot be answered from a test: the
  // window is given the folder as the dialog would give it.
  TempDir backup;
  std::vector<wxString> asks;
  e.frame->setFolderChooser([&](const wxString& message, long) {
    asks.push_back(message);
    return wxString::FromUTF8(backup.path());
  });
  ExpectReport::Seen report;
  wxTEST_DIALOG(
      {
        e.choose("Device", "Back Up Module...");
        pumpEventsUntil([&] { return !report.title.empty(); }, 60000);
      },
      ExpectReport(&report));
  EXPECT_EQ(asks, std::vector<wxString>{"Choose a folder for the backup of the module"});
  EXPECT_EQ(report.title, "Back Up Module");
  EXPECT_EQ(report.summary, "2 slots saved.");
  EXPECT_NE(report.details.Find("U7"), wxNOT_FOUND) << report.details;
  for (const char* file : {"U1.slot", "U1.wtrs", "U7.slot", "U7.wtrs"})
    EXPECT_TRUE(std::filesystem::exists(backup.file(file))) << file;

  // An older backup is replaced only when the user says so.
  const auto before = readBytes(backup.file("U1.slot"));
  ExpectMessage::Seen asked;
  wxTEST_DIALOG(e.choose("Device", "Back Up Module..."), ExpectMessage(wxID_NO, &asked));
  EXPECT_NE(asked.text.Find("Replace it?"), wxNOT_FOUND) << asked.text;
  EXPECT_EQ(readBytes(backup.file("U1.slot")), before);

  // The module changes; the restore brings back what was saved.
  storeTable(e, 1, "Changed");
  report = {};
  wxTEST_DIALOG(
      {
        e.choose("Device", "Restore Module...");
        pumpEventsUntil([&] { return !report.title.empty(); }, 60000);
      },
      ExpectMessage(wxID_YES), ExpectReport(&report));
  EXPECT_EQ(report.summary, "2 slots restored.");
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  LibraryPanel* library = e.frame->libraryPanel();
  ASSERT_TRUE(pumpEventsUntil([&] { return library->userList()->GetItemText(1, 1) == "First"; }, 20000))
      << "the library reads the slots again";
  EXPECT_EQ(library->userList()->GetItemText(7, 1), "Seventh");
}

}  // namespace
