// The wavetable panel on a real X server: its controls, its context menu's
// commands, its dialogs and what a click on its display does.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/document/Document.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/Wavetable.h"
#include "core/voice/PreviewControls.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Drives a wavetable panel inside a real frame and checks its effects in the controls, the table
// it was given, the preview settings and the document's modified flag. Input arrives as menu
// events sent to the panel, as hand-made control events, or as clicks of the real pointer. A
// typical test builds a tagged table, hands it over with showWavetable, acts, then reads labels or
// samples. The panel edits the table through the pointer it gets, so results are read from the
// test's own object. Hooks answer the modal dialogs, which would otherwise wait for a user.
constexpr int kWaves = 16;
// With these defaults the display counts 16 * 64 = 1024 samples, and wave w starts at sample w *
// 64.
constexpr int kLength = 64;

// Every sample of block b holds 1000 + b.
std::unique_ptr<Wavetable> taggedTable(int waves = kWaves, int length = kLength) {
  auto t = makeTable(waves, length);
  // Fills the whole block, not just its first samples, so a single sample identifies the wave
  // wherever an edit moves it.
  for (int b = 0; b < waves; ++b) std::fill(t->block(b), t->block(b) + t->blockSize(), 1000 + b);
  return t;
}

// One sample per block is enough only because taggedTable fills blocks evenly. Cutting wave 3
// would turn 1002, 1003, 1004 into 1002, 1004.
std::vector<int> blockValues(const Wavetable& t) {
  std::vector<int> values;
  for (int b = 0; b < t.header.waveCount; ++b) values.push_back(t.block(b)[0]);
  return values;
}

// The control whose tooltip is tip, searched through every child.
template <class Control>
Control* withTip(wxWindow* parent, const wxString& tip) {
  for (wxWindow* child : parent->GetChildren()) {
    // The first matching tip ends the search at this level, and a control of another type then
    // gives null instead of a wrongly typed pointer.
    if (child->GetToolTipText() == tip) return dynamic_cast<Control*>(child);
    if (Control* found = withTip<Control>(child, tip)) return found;
  }
  return nullptr;
}

// wxWidgets reports unmet dialog expectations through its assertions.
class GuiAssertionsFail {
 public:
  // The old handler is kept so that the destructor can put it back; without that, later tests
  // would report through this one too. ADD_FAILURE_AT is not fatal, so the test goes on after an
  // assertion.
  GuiAssertionsFail() {
    previous_ =
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                              const wxString& msg) { ADD_FAILURE_AT(file.utf8_str(), line) << cond << ": " << msg; });
  }
  ~GuiAssertionsFail() { wxSetAssertHandler(previous_); }

 private:
  wxAssertHandler_t previous_;
};

// A message box with this text, caption and icon, answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  ExpectMessage(const wxString& message, const wxString& caption, long icon)
      : message_(message), caption_(caption), icon_(icon) {}

 protected:
  // A mismatch is recorded but OK is still returned, so the dialog is answered and the code that
  // opened it can finish.
  int OnInvoked(wxMessageDialog* dialog) const override {
    EXPECT_EQ(dialog->GetMessage(), message_);
    EXPECT_EQ(dialog->GetCaption(), caption_);
    // The style also carries the button flags; the mask leaves the icon bits alone for the
    // comparison.
    EXPECT_EQ(dialog->GetMessageDialogStyle() & wxICON_MASK, icon_);
    return wxID_OK;
  }

 private:
  wxString message_, caption_;
  long icon_;
};

// Counts the modal dialogs shown while it lives, answering each with OK.
class DialogCounter : public wxModalDialogHook {
 public:
  DialogCounter() { Register(); }
  ~DialogCounter() override { Unregister(); }
  int shown = 0;

 protected:
  // Any result other than wxID_NONE keeps wxWidgets from showing the dialog, so an unexpected one
  // is counted instead of blocking the test.
  int Enter(wxDialog*) override {
    ++shown;
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// The number dialog keeps the entered value in a protected member.
struct NumberEntryAccess : wxNumberEntryDialog {
  // C++ lets a derived class form a pointer to a protected base member only when it is named
  // through the derived class. The pointer still has the base's type, so it can be applied to a
  // plain wxNumberEntryDialog.
  static constexpr long wxNumberEntryDialog::*value = &NumberEntryAccess::m_value;
};

// The bit count dialog, answered with `bits`, or cancelled for 0.
class ExpectBits : public wxExpectModalBase<wxNumberEntryDialog, ExpectBits> {
 public:
  explicit ExpectBits(long bits) : bits_(bits) {}

 protected:
  int OnInvoked(wxNumberEntryDialog* dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Wave editor");
    EXPECT_EQ(dialog->GetValue(), 8) << "the dialog offers 8 bits";
    // Leaves before the value is written, so a cancelled dialog still holds the 8 it offered.
    if (bits_ == 0) return wxID_CANCEL;
    // The dialog takes its value from its field when OK is pressed, which
    // a test cannot press: set what the user would have entered.
    dialog->*NumberEntryAccess::value = bits_;
    return wxID_OK;
  }

 private:
  long bits_;
};

// Gives each test a fresh frame, panel and document. The frame stays hidden until showFrame, which
// only the tests that depend on pixels or layout call.
class WavetablePanelTest : public ::testing::Test {
 protected:
  WavetablePanelTest() {
    frame = new wxFrame(nullptr, wxID_ANY, "Wavetable panel", wxPoint(20, 20), wxSize(900, 400));
    panel = new WavetablePanel(frame, controls, document);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    // As the main window sets up every wave display.
    panel->display()->setOptions(WaveDisplayModel::kOptionPressSelects | WaveDisplayModel::kOptionDragSelects);
  }
  ~WavetablePanelTest() override {
    // The panel lets go of the document when it is destroyed: before the document.
    destroyAndWait(frame);
  }

  // Waits for a width above zero because tests turn samples into pixels with it. The ASSERT leaves
  // only this helper on failure; the calling test carries on.
  void showFrame() {
    frame->Show();
    ASSERT_TRUE(pumpEventsUntil([&] { return panel->display()->IsShownOnScreen() && panel->display()->width() > 0; }));
  }
  // Finds the item by its label without mnemonic or shortcut and sends its event directly, so the
  // handler has finished on return and wxTEST_DIALOG can wrap the call. The item's enabled state
  // is not consulted: a greyed item would run as well.
  void command(const wxString& label) {
    for (wxMenuItem* item : panel->contextMenu()->GetMenuItems()) {
      if (item->GetItemLabelText() == label) {
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        panel->ProcessWindowEvent(event);
        return;
      }
    }
    ADD_FAILURE() << "no menu item " << label;
  }
  // The tooltip is the key to these controls, so rewording one in the panel means rewording it
  // here.
  wxString countText() { return withTip<wxStaticText>(panel, "Show the wavetable number of waves.")->GetLabel(); }
  wxSpinCtrl* steps() { return withTip<wxSpinCtrl>(panel, "Define the number of sections for step travel."); }
  wxChoice* quality() { return withTip<wxChoice>(panel, "Set the playback quality."); }
  // The cursor on wave w, as a click there puts it.
  void putCursorOn(int w) {
    // Marker and range must agree: for wave 3 the marker stands at 192 and the range is 192 to
    // 192, empty and hidden. It counts in kLength, so it suits only tables with waves of 64
    // samples.
    panel->display()->setMarker(0, static_cast<float>(w * kLength), 0);
    panel->display()->setRange(0, static_cast<float>(w * kLength), static_cast<float>(w * kLength));
    panel->display()->showRange(0, false);
  }

  // Declared first, so it is destroyed last: assertions raised while the other members are torn
  // down still become failures.
  GuiAssertionsFail assertionsFail;
  PreviewControls controls;
  Document document;
  wxFrame* frame;
  WavetablePanel* panel;
};

TEST_F(WavetablePanelTest, AtItsSmallestSizeNoControlIsCutOff) {
  EXPECT_GE(panel->GetMinSize().x, 650);
  EXPECT_GE(panel->GetMinSize().y, 200);
  frame->SetClientSize(panel->GetMinSize());
  frame->Layout();
  showFrame();
  auto* send = withTip<wxButton>(panel, "Transfer the wavetable.");
  ASSERT_NE(send, nullptr);
  // Send is the last control of the row; at 650 pixels it was cut in half.
  const wxWindow* box = send->GetParent();
  // A child's position is relative to its parent's client area, so both sides are in the box's own
  // coordinates.
  EXPECT_LE(send->GetPosition().x + send->GetSize().x, box->GetClientSize().x) << "Send ends inside its box";
}

TEST_F(WavetablePanelTest, ControlsShowTheTableAndResetToEmpty) {
  const struct {
    const char* tip;
    const char* label;
  } labelled[] = {
      {"Show the wavetable number of waves.", "0"},
      {"Show the waves lengths in samples.", "0"},
  };
  for (const auto& c : labelled) ASSERT_NE(withTip<wxStaticText>(panel, c.tip), nullptr) << c.tip;
  auto* name = withTip<wxTextCtrl>(panel, "Set the name of the wavetable.");
  auto* destination = withTip<wxChoice>(panel, "Set the wavetable slot.");
  auto* send = withTip<wxButton>(panel, "Transfer the wavetable.");
  ASSERT_TRUE(name && steps() && quality() && destination && send);
  EXPECT_EQ(name->GetValue(), "New");
  EXPECT_FALSE(destination->IsEnabled()) << "the module's slots are not known here";
  EXPECT_FALSE(send->IsEnabled());
  EXPECT_EQ(destination->GetCount(), 1u);

  auto table = taggedTable();
  table->setName("Glass Organ");
  // Flags and sections are set before the table is shown, because the controls are read below
  // without any further event.
  table->header.flags = kQualityBrutal;
  table->header.sections = 5;
  panel->showWavetable(table.get());
  EXPECT_EQ(name->GetValue(), "Glass Organ");
  EXPECT_EQ(countText(), "16");
  EXPECT_EQ(withTip<wxStaticText>(panel, "Show the waves lengths in samples.")->GetLabel(), "64");
  EXPECT_EQ(quality()->GetSelection(), 2);
  EXPECT_EQ(controls.quality.load(), 2) << "the preview voice plays the choice";
  EXPECT_EQ(steps()->GetValue(), 5);
  EXPECT_EQ(steps()->GetMax(), kWaves);
  EXPECT_FALSE(document.modified()) << "showing a table changes nothing in it";
  EXPECT_EQ(panel->display()->sampleCount(), static_cast<std::uint64_t>(kWaves * kLength));

  // wxTextCtrl::SetValue sends a text event, unlike ChangeValue, and so acts like typing: the name
  // goes on into the table.
  name->SetValue("Glass Bells");
  EXPECT_STREQ(table->nameString(), "Glass Bells");
  EXPECT_TRUE(document.modified());

  panel->resetEditor();
  EXPECT_EQ(name->GetValue(), "New");
  EXPECT_EQ(countText(), "0");
  EXPECT_EQ(quality()->GetSelection(), 0);
  EXPECT_EQ(controls.quality.load(), 0);
  EXPECT_EQ(steps()->GetValue(), 0);
  EXPECT_EQ(panel->display()->sampleCount(), 0u);
  // The field still sends its event here, but after resetEditor there is no table for the text to
  // go to.
  name->SetValue("Nothing to name");
  EXPECT_STREQ(table->nameString(), "Glass Bells") << "no current table, no change";
}

TEST_F(WavetablePanelTest, StepsAndQualityWriteTheTable) {
  auto table = taggedTable();
  panel->showWavetable(table.get());
  // Entering 0 leaves 0 on show while the header gets one section. An entry of 40 ends at 16, the
  // number of waves, in both places.
  struct Case {
    int entered, shown, sections;
  } cases[] = {{0, 0, 1}, {4, 4, 4}, {40, kWaves, kWaves}};
  for (const Case& c : cases) {
    steps()->SetValue(c.entered);
    // Setting a wxSpinCtrl from code sends no spin event, so one is built by hand. Its position is
    // read back from the control and thus holds the limited value, 16 for an entry of 40.
    wxSpinEvent event(wxEVT_SPINCTRL, steps()->GetId());
    event.SetEventObject(steps());
    event.SetPosition(steps()->GetValue());
    steps()->ProcessWindowEvent(event);
    EXPECT_EQ(steps()->GetValue(), c.shown) << c.entered;
    EXPECT_EQ(table->header.sections, c.sections) << c.entered;
  }

  // Smooth, then Brutal, then the table read back from its file shows Brutal.
  for (int item : {0, 2}) {
    quality()->SetSelection(item);
    // SetSelection is silent as well; without this event neither the preview quality nor the table
    // would change.
    wxCommandEvent event(wxEVT_CHOICE, quality()->GetId());
    event.SetInt(item);
    quality()->ProcessWindowEvent(event);
    EXPECT_EQ(controls.quality.load(), item);
  }
  EXPECT_EQ(table->quality(), Quality::Brutal);
  TempDir dir;
  table->setPath(dir.file("brutal.wtrs"));
  ASSERT_EQ(table->writeWtrs(), 0);
  // Resetting puts the quality back to 0, so the 2 expected below can only come from the file that
  // was read.
  panel->resetEditor();
  std::unique_ptr<Wavetable> loaded = panel->loadWavetable(table->path());
  ASSERT_NE(loaded, nullptr);
  // A table the document takes is the one the panel shows.
  document.setWavetable(std::move(loaded));
  EXPECT_EQ(quality()->GetSelection(), 2);
  EXPECT_EQ(controls.quality.load(), 2);
  EXPECT_EQ(panel->display()->sampleCount(), static_cast<std::uint64_t>(kWaves * kLength));

  // A file that cannot be read is reported, and the editor keeps its table.
  wxTEST_DIALOG(EXPECT_EQ(panel->loadWavetable(dir.file("missing.wtrs")), nullptr),
                ExpectMessage("Cannot access the file !", "Wave editor", wxICON_ERROR));
  // The count is still that of the table the document took, so the failed load replaced nothing.
  EXPECT_EQ(countText(), "16");
}

TEST_F(WavetablePanelTest, AClickMovesTheCursorAndNormalizeCoversTheWholeTable) {
  auto table = taggedTable();
  int pressed = 0;
  std::vector<float> positions;
  panel->onDisplayPressed = [&] { ++pressed; };
  panel->onPreviewPositionChanged = [&](float wave, int count) {
    EXPECT_EQ(count, kWaves);
    positions.push_back(wave);
  };
  // Shown before the table is handed over, so that the view is fitted to the display's real width.
  showFrame();
  panel->showWavetable(table.get());
  WaveDisplay* display = panel->display();
  // A selection from before, which the click must collapse.
  display->setRange(0, 2 * kLength, 6 * kLength);
  display->showRange(0, true);

  wxUIActionSimulator sim;
  // In the middle of wave 5.
  const int x = static_cast<int>(5.5 * kLength / display->zoom());
  sim.MouseMove(display->ClientToScreen(wxPoint(x, display->GetClientSize().y / 2)));
  // Gives the pointer's move time to arrive before the button goes down.
  pumpEventsUntil([] { return false; }, 100);
  sim.MouseClick();
  // Waits for the release too, not just the press; until the drag has ended the cursor could still
  // move.
  ASSERT_TRUE(pumpEventsUntil([&] { return pressed == 1 && display->dragKind() == DRAG_NONE; }));
  // The click lands at sample 352, yet the marker stands at 5 * 64 = 320.
  EXPECT_EQ(display->getMarkerPosition(0), 5.0f * kLength) << "the cursor snaps to the wave's start";
  EXPECT_TRUE(pumpEventsUntil([&] { return wxWindow::FindFocus() == display; }));
  // Fatal on purpose, since back() on an empty vector is undefined. The reported position counts
  // waves, not samples.
  ASSERT_FALSE(positions.empty());
  EXPECT_FLOAT_EQ(positions.back(), 5.0f);

  command("Normalize wavetable");
  auto expected = taggedTable();
  // The false asks for one gain shared by the range; the test of "Normalize all waves" passes
  // true.
  normalize(*expected, false, 0, kWaves);
  EXPECT_EQ(blockValues(*table), blockValues(*expected)) << "one gain for every wave";
  // Without this check a command that did nothing would go unnoticed if normalize also left its
  // input alone.
  EXPECT_NE(blockValues(*table), blockValues(*taggedTable()));
  EXPECT_TRUE(document.modified());
}

TEST_F(WavetablePanelTest, SelectAllThenDeselectAllStillCoversTheWholeTable) {
  auto table = taggedTable();
  panel->showWavetable(table.get());
  command("Select all");
  EXPECT_TRUE(panel->display()->isRangeVisible(0));
  command("Deselect all");
  EXPECT_FALSE(panel->display()->isRangeVisible(0));
  // A hidden range means every wave here, whereas Cut with a hidden range takes just the wave at
  // the cursor.
  EXPECT_EQ(panel->selectedWaves().count, kWaves);
  command("Normalize all waves");
  auto expected = taggedTable();
  normalize(*expected, true, 0, kWaves);
  EXPECT_EQ(blockValues(*table), blockValues(*expected));
}

TEST_F(WavetablePanelTest, CutAndPasteUpdateTheCount) {
  auto table = taggedTable();
  panel->showWavetable(table.get());
  putCursorOn(3);
  command("Cut");
  EXPECT_EQ(countText(), "15");
  // The later waves move down one place, so the old wave 4 now answers to index 3.
  EXPECT_EQ(table->block(3)[0], 1004) << "exactly the wave under the cursor is gone";
  EXPECT_EQ(steps()->GetMax(), 15);

  // With 15 waves left, index 15 is sample 960, just past the last wave, so the paste appends.
  putCursorOn(15);
  command("Paste");
  EXPECT_EQ(countText(), "16");
  EXPECT_EQ(table->block(15)[0], 1003) << "pasted at the end";
  EXPECT_TRUE(panel->display()->isRangeVisible(0));

  // Waves of another length are refused, and the user learns why.
  auto other = taggedTable(kWaves, 2 * kLength);
  // What was cut outlives the change of table: 64-sample waves now meet a table of 128-sample
  // waves.
  panel->showWavetable(other.get());
  wxTEST_DIALOG(command("Paste"), ExpectMessage("The clipboard holds waves of another length or layout !",
                                                "Wave editor", wxICON_EXCLAMATION));
  EXPECT_EQ(countText(), "16");
  EXPECT_EQ(other->header.waveCount, kWaves);
}

TEST_F(WavetablePanelTest, BitcrushAsksForTheBitCount) {
  auto table = taggedTable();
  panel->showWavetable(table.get());
  wxTEST_DIALOG(command("Bitcrush..."), ExpectBits(0));
  EXPECT_EQ(table->block(0)[0], 1000) << "cancelled";
  EXPECT_FALSE(document.modified());
  wxTEST_DIALOG(command("Bitcrush..."), ExpectBits(4));
  // Four bits leave 16 levels over the 65536 values of a sample, hence steps of 4096. Both 1000
  // and 1003 lie below half a step and go to 0.
  EXPECT_EQ(table->block(0)[0], 0) << "1000 to the nearest multiple of 4096";
  EXPECT_EQ(table->block(3)[0], 0);
}

TEST_F(WavetablePanelTest, TablesBeyondASlotAreAnnounced) {
  // 300 full waves of 256 samples take 307200 bytes; a slot holds 262144.
  auto big = taggedTable(300, 256);
  wxTEST_DIALOG(
      panel->showWavetable(big.get()),
      ExpectMessage("The imported wavetable is larger than user slot capacity!", "Message", wxICON_INFORMATION));
  // The message only informs; the oversized table is shown all the same.
  EXPECT_EQ(countText(), "300");
  EXPECT_EQ(steps()->GetMax(), 255) << "sections fit in one byte";
  // 256 waves at 1024 bytes each take exactly 262144 bytes, so this checks that a table filling
  // the slot to the last byte still fits.
  auto fits = taggedTable(256, 256);
  DialogCounter dialogs;
  panel->showWavetable(fits.get());
  EXPECT_EQ(dialogs.shown, 0) << "a table that fits is shown without a word";
}

TEST_F(WavetablePanelTest, ScrollBarAndViewFollowEachOther) {
  showFrame();
  auto table = taggedTable(256, kLength);
  panel->showWavetable(table.get());
  WaveDisplay* display = panel->display();
  wxScrollBar* bar = nullptr;
  // The scroll bar has no accessor in use here; it is found by type among the display's siblings.
  for (wxWindow* child : display->GetParent()->GetChildren()) {
    if (!bar) bar = dynamic_cast<wxScrollBar*>(child);
  }
  ASSERT_NE(bar, nullptr);
  // The whole table in view: the thumb fills the bar.
  EXPECT_EQ(bar->GetRange(), bar->GetThumbSize());
  EXPECT_EQ(bar->GetThumbPosition(), 0);

  // One notch up in the middle zooms in around the pointer.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  // The zoom is centred on this position. Left at 0, it would keep the start of the table in view,
  // and the offset would not be tested away from zero.
  wheel.m_x = display->width() / 2;
  display->onWheel(wheel);
  ASSERT_GT(display->maxOffset(), 0.0f);
  EXPECT_EQ(bar->GetThumbPosition(), static_cast<int>(display->offset()));
  // The thumb keeps a fixed length of 64 when zoomed in, so the bar's range has to be the largest
  // offset plus 64.
  EXPECT_EQ(bar->GetThumbSize(), 64);

  // Sends the event of a dragged thumb without moving the thumb itself; the position is passed on
  // as a sample offset.
  auto drag = [&](int position) {
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), position, wxHORIZONTAL);
    track.SetEventObject(bar);
    bar->ProcessWindowEvent(track);
  };
  drag(1000);
  EXPECT_EQ(display->offset(), 1000.0f);
  // The thumb dragged to the end of the bar shows the end of the table.
  drag(bar->GetRange() - bar->GetThumbSize());
  // Bar positions are whole numbers, so the far end is the largest offset with its fraction cut
  // off: 10922.67 would give 10922.
  EXPECT_EQ(display->offset(), static_cast<float>(static_cast<int>(display->maxOffset())));

  // Another table comes into view whole, and the bar follows.
  auto other = taggedTable();
  panel->showWavetable(other.get());
  EXPECT_EQ(display->offset(), 0.0f);
  EXPECT_EQ(bar->GetRange(), bar->GetThumbSize());
  EXPECT_EQ(bar->GetThumbPosition(), 0);
}

TEST_F(WavetablePanelTest, OpenAndSaveReachTheMainWindow) {
  std::vector<int> reached;
  // Command events climb from the panel to its parents until a handler takes them, so this list
  // holds just what the panel let through.
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { reached.push_back(e.GetId()); });
  command("Open...");
  command("Save...");
  command("Select all");
  // The parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(reached, (std::vector<int>{wxID_OPEN, wxID_SAVE})) << "the panel's own commands stay in the panel";
}

TEST_F(WavetablePanelTest, EditingCanBeSwitchedOff) {
  panel->enableEditing(false);
  int commands = 0;
  for (wxMenuItem* item : panel->contextMenu()->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    ++commands;
    EXPECT_FALSE(item->IsEnabled()) << item->GetItemLabelText();
  }
  // Proves that the loop really saw the commands; adding or removing a menu item means changing
  // this number.
  EXPECT_EQ(commands, 13);
  panel->enableEditing(true);
  // No table is loaded at this point, so the items come back enabled even with nothing to edit.
  for (wxMenuItem* item : panel->contextMenu()->GetMenuItems()) {
    if (!item->IsSeparator()) EXPECT_TRUE(item->IsEnabled()) << item->GetItemLabelText();
  }
}

}  // namespace
