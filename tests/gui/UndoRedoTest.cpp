// Undo and Redo in the main window, as a user meets them: the Edit menu
// names what they would do, and choosing them puts the wavetable and the
// recording back as they were, with the modified state that goes with it.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/EditorFrame.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "tests/core/TempDir.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Header and data are joined in one vector, so a single comparison covers the wave length, the
// wave count and every data byte. It is a copy: a later edit of the table, or its replacement,
// leaves the earlier snapshot as it was.
std::vector<std::uint8_t> bytesOf(const Wavetable& table) {
  std::vector<std::uint8_t> bytes(sizeof table.header + table.length);
  std::memcpy(bytes.data(), &table.header, sizeof table.header);
  std::memcpy(bytes.data() + sizeof table.header, table.data(), table.length);
  return bytes;
}

// Channel 0 alone is copied, which is the whole recording for the mono tone used here.
std::vector<std::int16_t> framesOf(const Sample& sample) {
  return {sample.channel16(0), sample.channel16(0) + sample.length};
}

// A second of a quiet 330 Hz tone.
std::string writeTone(const TempDir& dir) {
  Sample s(dir.file("tone.wav"));
  // allocate() takes no arguments, so the fields that describe the buffer have to be set before it
  // is called.
  s.format = Sample::kFormatInt16;
  s.channelCount = 1;
  s.length = 44100;
  EXPECT_EQ(s.allocate(), 0);
  for (int t = 0; t < s.length; ++t)
    s.channel16(0)[t] =
        static_cast<std::int16_t>(std::lround(6000 * std::sin(2 * std::numbers::pi * 330 * t / 44100.0)));
  EXPECT_EQ(s.writeWav(), 0);
  return s.path();
}

// Sends the command straight to the panel without opening the menu, so its handler has run by the
// time this returns. Whether the entry is greyed is not checked. A label that isn't found ends
// this helper only; the calling test goes on.
void chooseFromContextMenu(wxWindow* panel, wxMenu* menu, const char* label) {
  const int id = menu->FindItem(label);
  ASSERT_NE(id, wxNOT_FOUND) << label;
  wxCommandEvent chosen(wxEVT_MENU, id);
  panel->ProcessWindowEvent(chosen);
}

// The Edit menu's entry for Undo or Redo, whatever it is named now.
const wxMenuItem* historyItem(const Editor& e, int position) {
  // Found by position, 0 for Undo and 1 for Redo, because the label changes with the history:
  // "Undo" becomes "Undo Normalize" after an edit.
  wxMenu* edit = e.frame->GetMenuBar()->GetMenu(e.frame->GetMenuBar()->FindMenu("Edit"));
  return edit->FindItemByPosition(static_cast<std::size_t>(position));
}

TEST(UndoRedo, TheEditMenuNamesAndUndoesATableOperationAndASampleEdit) {
  Editor e;
  TempDir files;
  const wxMenuItem* undo = historyItem(e, 0);
  const wxMenuItem* redo = historyItem(e, 1);
  EXPECT_EQ(undo->GetItemLabelText(), "Undo");
  EXPECT_EQ(redo->GetItemLabelText(), "Redo");
  EXPECT_FALSE(undo->IsEnabled()) << "nothing to undo yet";
  // GetAccel() hands over a new object that the caller must delete, or null when the entry has no
  // shortcut.
  std::unique_ptr<wxAcceleratorEntry> undoKey(undo->GetAccel());
  ASSERT_TRUE(undoKey);
  EXPECT_EQ(undoKey->GetFlags(), wxACCEL_CTRL);
  EXPECT_EQ(undoKey->GetKeyCode(), 'Z');
  std::unique_ptr<wxAcceleratorEntry> redoKey(redo->GetAccel());
  ASSERT_TRUE(redoKey);
  EXPECT_EQ(redoKey->GetFlags(), wxACCEL_CTRL | wxACCEL_SHIFT);
  EXPECT_EQ(redoKey->GetKeyCode(), 'Z');

  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "t.wtrs")));
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  const auto opened = bytesOf(*e.frame->currentWavetable());
  WavetablePanel* tables = e.frame->wavetablePanel();
  chooseFromContextMenu(tables, tables->contextMenu(), "Normalize wavetable");
  const auto normalized = bytesOf(*e.frame->currentWavetable());
  // Had the operation changed nothing, the comparison after Undo would hold without Undo doing any
  // work.
  ASSERT_NE(normalized, opened);
  ASSERT_TRUE(e.frame->isModified());

  // The history has its own names for edits: "Normalize wavetable" in the context menu is
  // "Normalize" here, and "Fade out" further down is "Fade Out".
  EXPECT_TRUE(e.enabled("Edit", "Undo Normalize"));
  EXPECT_FALSE(e.enabled("Edit", "Redo")) << "greyed and plain";
  e.choose("Edit", "Undo Normalize");
  EXPECT_EQ(bytesOf(*e.frame->currentWavetable()), opened) << "back byte for byte";
  EXPECT_FALSE(e.frame->isModified()) << "back at the opened table";
  // One Undo empties the list, so opening the file is not itself a step that can be undone.
  EXPECT_FALSE(e.enabled("Edit", "Undo"));
  EXPECT_EQ(tables->display()->sampleCount(), 8u * 256u) << "the panel shows the table";

  EXPECT_TRUE(e.enabled("Edit", "Redo Normalize"));
  e.choose("Edit", "Redo Normalize");
  EXPECT_EQ(bytesOf(*e.frame->currentWavetable()), normalized);
  EXPECT_TRUE(e.frame->isModified());
  EXPECT_TRUE(e.enabled("Edit", "Undo Normalize"));

  // Importing a recording starts a new history, after the usual question.
  wxTEST_DIALOG(e.choose("File", "Import Sample..."), ExpectFile(writeTone(files)), ExpectMessage(wxID_YES));
  SamplePanel* samples = e.frame->samplePanel();
  // The import starts a conversion, and the recording can't be edited until that ends.
  ASSERT_TRUE(pumpEventsUntil([&] { return !samples->converting(); }));
  ASSERT_NE(e.frame->currentSample(), nullptr);
  // Normalize went with the old table, and the table built by the conversion adds no step of its
  // own.
  EXPECT_FALSE(e.enabled("Edit", "Undo"));
  const auto recorded = framesOf(*e.frame->currentSample());

  chooseFromContextMenu(samples, samples->contextMenu(), "Fade out");
  ASSERT_NE(framesOf(*e.frame->currentSample()), recorded);
  EXPECT_TRUE(e.frame->isModified());
  e.choose("Edit", "Undo Fade Out");
  EXPECT_EQ(framesOf(*e.frame->currentSample()), recorded);
  EXPECT_FALSE(e.frame->isModified());
  EXPECT_TRUE(e.enabled("Edit", "Redo Fade Out"));
}

// Redo answers to two shortcuts, Ctrl+Y and the Ctrl+Shift+Z that the menu entry shows, so each
// gets its own round from the compressed table back to the opened one.
TEST(UndoRedo, TheKeysUndoAndRedo) {
  Editor e;
  TempDir files;
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "t.wtrs")));
  const auto opened = bytesOf(*e.frame->currentWavetable());
  WavetablePanel* tables = e.frame->wavetablePanel();
  chooseFromContextMenu(tables, tables->contextMenu(), "Compress");
  const auto compressed = bytesOf(*e.frame->currentWavetable());
  ASSERT_NE(compressed, opened);

  // Keys go to the window under the pointer on a server without a window manager.
  wxUIActionSimulator keys;
  keys.MouseMove(tables->display()->GetScreenRect().GetPosition() + wxPoint(20, 20));
  tables->display()->SetFocus();
  // Makes a condition for pumpEventsUntil that fetches the current table afresh at each poll, as a
  // step may put another object in its place. The bytes are held by reference and must outlive the
  // condition.
  const auto tableIs = [&](const std::vector<std::uint8_t>& bytes) {
    return [&e, &bytes] { return bytesOf(*e.frame->currentWavetable()) == bytes; };
  };
  // Simulated keys arrive through the event loop, so the result is waited for instead of compared
  // at once.
  keys.Char('z', wxMOD_CONTROL);
  EXPECT_TRUE(pumpEventsUntil(tableIs(opened))) << "Ctrl+Z";
  keys.Char('y', wxMOD_CONTROL);
  EXPECT_TRUE(pumpEventsUntil(tableIs(compressed))) << "Ctrl+Y";
  keys.Char('z', wxMOD_CONTROL);
  // This has to stop the test on failure: with the table still compressed, the Ctrl+Shift+Z check
  // below would pass without any redo.
  ASSERT_TRUE(pumpEventsUntil(tableIs(opened)));
  keys.Char('z', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(pumpEventsUntil(tableIs(compressed))) << "Ctrl+Shift+Z";
}

}  // namespace
