// The sample panel in the main window, driven as a user does: a recording
// imported from the File menu, a dialog or a drop, marked and converted into
// the wavetable below it; edits from the context menu and the Edit menu;
// the channel question; export and reading back; a conversion cancelled;
// the sample preview's marker.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/EditorFrame.h"
#include "app/controls/PreviewPanel.h"
#include "app/controls/SamplePanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/view/SampleEditor.h"
#include "tests/core/TempDir.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

constexpr int kRate = 44100;

// A 16-bit WAV file of `channels` channels whose value at frame t of
// channel c is value(c, t).
std::string writeWav(const TempDir& dir, const std::string& name, int channels, int frames,
                     const std::function<double(int, int)>& value) {
  Sample s(dir.file(name));
  s.format = Sample::kFormatInt16;
  s.channelCount = channels;
  s.length = frames;
  EXPECT_EQ(s.allocate(), 0);
  for (int c = 0; c < channels; ++c)
    for (int t = 0; t < frames; ++t) s.channel16(c)[t] = static_cast<std::int16_t>(std::lround(value(c, t)));
  EXPECT_EQ(s.writeWav(), 0);
  return s.path();
}

// Half a second of silence, `seconds` of a 220 Hz tone at 20000, half a second of silence.
std::string writeRecording(const TempDir& dir, const std::string& name, double seconds = 2) {
  const int quiet = kRate / 2;
  const int sound = static_cast<int>(seconds * kRate);
  return writeWav(dir, name, 1, quiet + sound + quiet, [=](int, int t) {
    if (t < quiet || t >= quiet + sound) return 0.0;
    return 20000 * std::sin(2 * std::numbers::pi * 220 * (t - quiet) / kRate);
  });
}

std::vector<std::int16_t> samplesOf(const Sample& s) { return {s.channel16(0), s.channel16(0) + s.length}; }

// The control whose tooltip is tip, searched through every child.
template <class Control>
Control* findWithTip(wxWindow* parent, const wxString& tip) {
  for (wxWindow* child : parent->GetChildren()) {
    if (child->GetToolTipText() == tip) return dynamic_cast<Control*>(child);
    if (Control* found = findWithTip<Control>(child, tip)) return found;
  }
  return nullptr;
}

bool showsText(wxWindow* window, const wxString& text) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text) return true;
    if (showsText(child, text)) return true;
  }
  return false;
}

// The channel question, answered with the entry `choice` (-1: cancelled).
class ExpectChannel : public wxExpectModalBase<wxSingleChoiceDialog, ExpectChannel> {
 public:
  explicit ExpectChannel(int choice) : choice_(choice) {}

 protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Wave editor");
    EXPECT_TRUE(showsText(dialog, "Sample is stereo. Which channel has to be imported?"));
    if (choice_ < 0) return wxID_CANCEL;
    dialog->SetSelection(choice_);
    return wxID_OK;
  }

 private:
  int choice_;
};

struct SampleEditorWindow : Editor {
  TempDir files;
  SamplePanel* panel = frame->samplePanel();
  WaveDisplay* display = panel->display();

  const Sample* sample() const { return frame->currentSample(); }
  Wavetable* table() const { return frame->currentWavetable(); }
  void importFile(const std::string& path) { wxTEST_DIALOG(choose("File", "Import Sample..."), ExpectFile(path)); }
  bool conversionEnded() const { return !panel->converting(); }
  void menuCommand(const wxString& label) {
    const int id = panel->contextMenu()->FindItem(label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    panel->ProcessWindowEvent(event);
  }
  void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
  }
  void pickLength(int item) { panel->lengthChoice()->SetSelection(item); }
  // Drags the mouse over the display from sample position a to b.
  void drag(float a, float b) {
    wxUIActionSimulator sim;
    const int y = display->GetClientSize().y / 2;
    const auto screen = [&](float position) {
      return display->ClientToScreen(wxPoint(static_cast<int>(std::lround(display->model().pixelOf(position))), y));
    };
    int motions = 0;
    const auto count = [&](wxMouseEvent& e) {
      ++motions;
      e.Skip();
    };
    display->Bind(wxEVT_MOTION, count);
    sim.MouseMove(screen(a));
    ASSERT_TRUE(pumpEventsUntil([&] { return motions > 0; }));
    sim.MouseDown();
    ASSERT_TRUE(pumpEventsUntil([&] { return display->dragKind() == DRAG_SELECT; }));
    // The first motion opens the selection where it is, a pixel on; the
    // next one stretches it.
    sim.MouseMove(screen(a) + wxPoint(b > a ? 1 : -1, 0));
    sim.MouseMove(screen(b));
    ASSERT_TRUE(pumpEventsUntil([&] {
      return display->isRangeVisible(0) && std::abs(display->getRange(0).second - b) <= display->zoom() + 1;
    }));
    sim.MouseUp();
    ASSERT_TRUE(pumpEventsUntil([&] { return display->dragKind() == DRAG_NONE; }));
    display->Unbind(wxEVT_MOTION, count);
  }
};

TEST(SamplePanel, AnImportedRecordingIsMarkedAndBuiltIntoTheWavetableBelow) {
  SampleEditorWindow w;
  EXPECT_FALSE(w.enabled("File", "Export Sample...")) << "no recording to export";
  EXPECT_FALSE(w.panel->buildButton()->IsEnabled());
  // A name of 20 characters: the table keeps the first 16.
  w.importFile(writeRecording(w.files, "Twenty-char-name-abc.wav"));
  ASSERT_NE(w.sample(), nullptr);
  EXPECT_EQ(w.frame->editorMode(), kSampleMode);
  EXPECT_EQ(w.display->sampleCount(), static_cast<std::uint64_t>(3 * kRate));
  // Marked around the tone: its first sample reaching 10 %, its last reaching 1 %.
  const SampleEditor& editor = w.panel->editor();
  EXPECT_NEAR(editor.conversionStart(), kRate / 2, 10);
  EXPECT_NEAR(editor.conversionStop(), kRate / 2 + 2 * kRate, 2);
  EXPECT_TRUE(w.display->marker(SampleEditor::kStartMarker).flags & MARKER_VISIBLE);
  EXPECT_TRUE(w.display->marker(SampleEditor::kEndMarker).flags & MARKER_VISIBLE);

  ASSERT_TRUE(pumpEventsUntil([&] { return w.conversionEnded() && w.table(); }, 30000));
  Wavetable* table = w.table();
  EXPECT_STREQ(table->nameString(), "Twenty-char-name");
  EXPECT_EQ(table->header.waveLength, 32);
  // 220 Hz for two seconds: a wave a period, give or take the edges.
  EXPECT_NEAR(table->header.waveCount, 440, 10);
  EXPECT_EQ(w.frame->wavetablePanel()->display()->sampleCount(), 32u * table->header.waveCount)
      << "the wavetable panel shows the new table";
  EXPECT_FALSE(w.frame->isModified()) << "nothing is edited yet";
  EXPECT_TRUE(w.enabled("File", "Export Sample..."));
  EXPECT_FALSE(w.panel->conversionGauge()->IsShown());
  EXPECT_GT(w.panel->conversionGauge()->GetValue(), 50) << "the gauge followed the conversion";

  // Build again with the panel's own settings: the old table's name stays.
  const struct {
    int lengthItem;
    const char* count;
    int waveLength;
    int waves;  // -1: as many as the tone gives
  } builds[] = {{3, "8", 256, 8}, {0, "abc", 32, -1}, {1, "", 64, -1}};
  for (const auto& b : builds) {
    SCOPED_TRACE(b.count);
    w.pickLength(b.lengthItem);
    w.panel->countField()->ChangeValue(b.count);
    w.click(w.panel->buildButton());
    ASSERT_TRUE(pumpEventsUntil([&] { return w.conversionEnded() && w.table() != table; }, 30000));
    table = w.table();
    EXPECT_STREQ(table->nameString(), "Twenty-char-name");
    EXPECT_EQ(table->header.waveLength, b.waveLength);
    if (b.waves >= 0) EXPECT_EQ(table->header.waveCount, b.waves);
    if (b.waves < 0) EXPECT_GT(table->header.waveCount, 100) << "no count limits it";
  }

  // Markers placed on one spot enclose nothing: Build leaves the table.
  w.display->setMarker(SampleEditor::kEndMarker, static_cast<float>(editor.conversionStart()), 2);
  w.click(w.panel->buildButton());
  EXPECT_FALSE(w.panel->converting());
  EXPECT_EQ(w.table(), table);
  // Mark places them around the sound again.
  w.click(w.panel->markButton());
  EXPECT_NEAR(editor.conversionStop(), kRate / 2 + 2 * kRate, 2);
}

TEST(SamplePanel, AStereoFileAsksWhichChannelToKeep) {
  SampleEditorWindow w;
  const std::string path = w.files.path() + "/stereo.wav";
  writeWav(w.files, "stereo.wav", 2, 100, [](int c, int) { return c == 0 ? 1000 : -3001; });
  const struct {
    int answer;
    std::int16_t kept;
  } cases[] = {{0, -1000}, {1, 1000}, {2, -3001}, {-1, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    wxTEST_DIALOG(w.choose("File", "Import Sample..."), ExpectFile(path), ExpectChannel(c.answer));
    ASSERT_NE(w.sample(), nullptr);
    EXPECT_EQ(w.sample()->channelCount, 1);
    EXPECT_EQ(w.sample()->length, 100);
    EXPECT_EQ(w.sample()->channel16(0)[50], c.kept);
  }
  // A mono file asks nothing.
  EXPECT_NO_DIALOG(w.importFile(writeWav(w.files, "mono.wav", 1, 10, [](int, int) { return 7; })));
  EXPECT_EQ(w.sample()->channel16(0)[0], 7);
}

TEST(SamplePanel, AFileThatIsNoWaveIsRefusedAndChangesNothing) {
  SampleEditorWindow w;
  w.importFile(writeWav(w.files, "good.wav", 1, 10, [](int, int) { return 5; }));
  const Sample* before = w.sample();
  writeBytes(w.files.file("bad.wav"), {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(w.choose("File", "Import Sample..."), ExpectFile(w.files.file("bad.wav")),
                ExpectMessage(wxID_OK, &seen));
  EXPECT_EQ(seen.caption, "Wave editor");
  EXPECT_EQ(seen.text, "Bad wave file format !");
  EXPECT_TRUE(seen.style & wxICON_ERROR);
  EXPECT_EQ(w.sample(), before);
  // Cancel in the dialog leaves everything too.
  wxTEST_DIALOG(w.choose("File", "Import Sample..."), ExpectFile("", wxID_CANCEL));
  EXPECT_EQ(w.sample(), before);
}

TEST(SamplePanel, EditsFromTheMenusAreKeptUnsavedUntilExported) {
  SampleEditorWindow w;
  // 1000 samples: a ramp of quiet values, nothing to convert.
  w.importFile(writeWav(w.files, "ramp.wav", 1, 1000, [](int, int t) { return t; }));
  ASSERT_NE(w.sample(), nullptr);
  EXPECT_FALSE(w.frame->isModified());

  // A selection dragged from right to left with the mouse, copied, pasted
  // at the start: reversed.
  w.drag(300, 100);
  const SampleSelection selected = w.panel->editor().selection();
  ASSERT_EQ(selected.direction, -1);
  ASSERT_GT(selected.length, 150);
  w.menuCommand("Copy");
  EXPECT_FALSE(w.frame->isModified()) << "a copy changes nothing";
  w.display->setMarker(SampleEditor::kCursorMarker, 0, 0);
  w.menuCommand("Paste");
  ASSERT_EQ(w.sample()->length, 1000 + selected.length);
  EXPECT_EQ(w.sample()->channel16(0)[0], selected.start + selected.length - 1);
  EXPECT_EQ(w.sample()->channel16(0)[selected.length], 0);
  EXPECT_TRUE(w.frame->isModified());

  // The Edit menu reaches the sample while it is the preview source.
  w.frame->setPreviewSource(PREVIEW_SAMPLE);
  w.choose("Edit", "Select All");
  EXPECT_EQ(w.panel->editor().selection().length, w.sample()->length);
  w.menuCommand("Normalize");
  EXPECT_EQ(w.sample()->channel16(0)[1000 + selected.length - 1], 32767);
  w.choose("Edit", "Cut");
  EXPECT_EQ(w.sample()->length, 0);
  EXPECT_EQ(w.display->sampleCount(), 0u);
  w.choose("Edit", "Paste");
  ASSERT_EQ(w.sample()->length, 1000 + selected.length);
  w.menuCommand("Fade out");
  w.menuCommand("Deselect all");
  w.menuCommand("Fade in");

  // A recording's edits are asked about before they are lost.
  wxTEST_DIALOG(w.choose("File", "New Wavetable"), ExpectMessage(wxID_NO));
  ASSERT_NE(w.sample(), nullptr);
  const std::vector<std::int16_t> edited = samplesOf(*w.sample());

  // Export: the same samples read back, and nothing is left unsaved.
  const std::string out = w.files.file("out.wav");
  wxTEST_DIALOG(w.choose("File", "Export Sample..."), ExpectFile(out));
  Sample back(out);
  ASSERT_EQ(back.readWav(), 0);
  EXPECT_EQ(back.channelCount, 1);
  EXPECT_EQ(samplesOf(back), edited);
  EXPECT_FALSE(w.frame->isModified());
  EXPECT_NO_DIALOG(w.choose("File", "New Wavetable"));
}

TEST(SamplePanel, AnExportThatCannotBeWrittenSaysSoAndKeepsTheEditsUnsaved) {
  SampleEditorWindow w;
  w.importFile(writeWav(w.files, "r.wav", 1, 100, [](int, int t) { return 100 * t; }));
  w.menuCommand("Normalize");
  ASSERT_TRUE(w.frame->isModified());
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(w.choose("File", "Export Sample..."), ExpectFile("/proc/out.wav"), ExpectMessage(wxID_OK, &seen));
  EXPECT_EQ(seen.text, "Cannot access the file !");
  EXPECT_TRUE(w.frame->isModified());
  EXPECT_EQ(w.sample()->path(), w.files.file("r.wav"));
}

TEST(SamplePanel, ACancelledConversionKeepsTheCurrentWavetable) {
  SampleEditorWindow w;
  wxTEST_DIALOG(w.choose("File", "Open..."), ExpectFile(writeTable(w.files, "sines.wtrs")));
  Wavetable* before = w.table();
  ASSERT_NE(before, nullptr);
  // The import comes back to the window while a minute of tone is being
  // converted: its report cannot arrive before the next turn of the loop.
  w.importFile(writeRecording(w.files, "long.wav", 60));
  ASSERT_TRUE(w.panel->converting());
  EXPECT_TRUE(w.panel->conversionGauge()->IsShown());
  EXPECT_TRUE(w.panel->cancelButton()->IsShown());
  EXPECT_FALSE(w.panel->buildButton()->IsEnabled());
  EXPECT_FALSE(w.panel->markButton()->IsEnabled());
  EXPECT_FALSE(w.panel->contextMenu()->IsEnabled(wxID_CUT)) << "the recording stays as it is converted";

  w.click(w.panel->cancelButton());
  EXPECT_FALSE(w.panel->converting());
  EXPECT_FALSE(w.panel->conversionGauge()->IsShown());
  EXPECT_TRUE(w.panel->buildButton()->IsEnabled());
  EXPECT_TRUE(w.panel->contextMenu()->IsEnabled(wxID_CUT));
  // What the worker reported before it stopped changes nothing either.
  EXPECT_NO_DIALOG(wxTheApp->ProcessPendingEvents());
  EXPECT_EQ(w.table(), before);
  EXPECT_STREQ(before->nameString(), "Sines");

  // A command that replaces the table cancels a conversion under way too:
  // its table would belong to what is gone.
  w.click(w.panel->buildButton());
  ASSERT_TRUE(w.panel->converting());
  EXPECT_NO_DIALOG(w.choose("File", "New Wavetable"));
  EXPECT_FALSE(w.panel->converting());
  EXPECT_NO_DIALOG(wxTheApp->ProcessPendingEvents());
  EXPECT_EQ(w.table(), nullptr);
}

TEST(SamplePanel, AWaveFileDroppedOnEitherDisplayIsImported) {
  SampleEditorWindow w;
  const struct {
    const char* where;
    wxWindow* target;
    const char* file;
  } drops[] = {{"sample display", w.display, "first.wav"},
               {"wavetable display", w.frame->wavetablePanel()->display(), "second.wav"}};
  for (const auto& d : drops) {
    SCOPED_TRACE(d.where);
    const wxString path = wxString::FromUTF8(writeRecording(w.files, d.file, 0.5));
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{path});
    drop.SetEventObject(d.target);
    d.target->ProcessWindowEvent(drop);
    ASSERT_NE(w.sample(), nullptr);
    EXPECT_EQ(w.sample()->path(), std::string(path.fn_str()));
    ASSERT_TRUE(pumpEventsUntil([&] { return w.conversionEnded() && w.table(); }, 30000));
    EXPECT_EQ(std::string(w.table()->nameString()), std::string(d.file).substr(0, std::string(d.file).find('.')));
  }
}

TEST(SamplePanel, TheSamplePreviewMovesItsMarkerAndGreysTheSampleCommands) {
  SampleEditorWindow w;
  ASSERT_TRUE(w.frame->hasAudioOutput());
  w.importFile(writeRecording(w.files, "tone.wav"));
  ASSERT_TRUE(pumpEventsUntil([&] { return w.conversionEnded(); }, 30000));
  ASSERT_EQ(w.frame->previewSource(), PREVIEW_SAMPLE);
  // Looped, the marked stretch plays until the key is let go, however fast
  // a loaded machine's audio thread catches up.
  auto* loop = findWithTip<wxToggleButton>(w.frame->previewPanel(), "Loop the sample selection.");
  ASSERT_NE(loop, nullptr);
  wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, loop->GetId());
  toggled.SetEventObject(loop);
  loop->ProcessWindowEvent(toggled);
  ASSERT_TRUE(w.frame->previewPanel()->loop());

  w.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, 60, true);
  ASSERT_TRUE(pumpEventsUntil([&] { return !w.enabled("File", "Import Sample..."); }));
  EXPECT_EQ(w.frame->previewEngine().state(), PREVIEW_SAMPLE);
  EXPECT_FALSE(w.enabled("File", "Export Sample..."));
  EXPECT_FALSE(w.panel->contextMenu()->IsEnabled(wxID_CUT));
  EXPECT_TRUE(w.panel->buildButton()->IsEnabled()) << "converting reads the recording only";
  const DisplayMarker& playback = w.display->marker(SampleEditor::kPlaybackMarker);
  EXPECT_TRUE(playback.flags & MARKER_VISIBLE);
  // The marker follows the voice through the marked stretch.
  const float start = static_cast<float>(w.panel->editor().conversionStart());
  const float stop = static_cast<float>(w.panel->editor().conversionStop());
  EXPECT_TRUE(pumpEventsUntil([&] { return playback.position > start + 1000 && playback.position < stop; }));

  w.frame->keyboard()->setKeyState(VirtualKeyboard::PRESSED_KEY, -1, true);
  ASSERT_TRUE(pumpEventsUntil([&] { return w.enabled("File", "Import Sample..."); }));
  EXPECT_TRUE(w.enabled("File", "Export Sample..."));
  EXPECT_TRUE(w.panel->contextMenu()->IsEnabled(wxID_CUT));
  EXPECT_FALSE(playback.flags & MARKER_VISIBLE);
}

}  // namespace
