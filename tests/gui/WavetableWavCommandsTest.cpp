// The wavetable WAV files of other synthesizers from the main window: a
// table exported from the File menu at its own length or at 2048 samples a
// frame, imported back, dropped on the wavetable display, and a broken file.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/EditorFrame.h"
#include "app/controls/WaveDisplay.h"
#include "app/controls/WavetablePanel.h"
#include "core/dsp/WavetableWavInterop.h"
#include "core/model/Wavetable.h"
#include "tests/core/TempDir.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// The full waves of a table, block after block.
std::vector<std::int16_t> wavesOf(const Wavetable& t) {
  std::vector<std::int16_t> waves;
  const int n = t.header.waveLength;
  for (int w = 0; w < t.header.waveCount; ++w) waves.insert(waves.end(), t.block(w) + n, t.block(w) + 2 * n);
  return waves;
}

void drop(wxWindow* target, const std::string& path) {
  wxDropFilesEvent event(wxEVT_DROP_FILES, 1, new wxString[1]{wxString::FromUTF8(path)});
  event.SetEventObject(target);
  target->ProcessWindowEvent(event);
}

TEST(WavetableWavCommands, ExportedTablesComeBackAndDropsFindTheirCommand) {
  Editor e;
  TempDir files;
  EXPECT_FALSE(e.enabled("File", "Export Wavetable WAV...")) << "no table to export";
  wxTEST_DIALOG(e.choose("File", "Open..."), ExpectFile(writeTable(files, "sines.wtrs")));
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  const std::vector<std::int16_t> original = wavesOf(*e.frame->currentWavetable());
  ASSERT_TRUE(e.enabled("File", "Export Wavetable WAV..."));

  // At the table's own length the very samples travel.
  const std::string exact = files.file("exact.wav"), wide = files.file("wide.wav");
  wxTEST_DIALOG(e.choose("File", "Export Wavetable WAV..."), ExpectChoice(0), ExpectFile(exact));
  wxTEST_DIALOG(e.choose("File", "Export Wavetable WAV..."), ExpectChoice(1), ExpectFile(wide));
  EXPECT_TRUE(isWavetableWav(exact));
  EXPECT_TRUE(isWavetableWav(wide));
  EXPECT_GT(std::filesystem::file_size(wide), 8u * 2048 * 4) << "2048 float samples a frame";
  // Cancel at the choice writes nothing.
  const std::string never = files.file("never.wav");
  wxTEST_DIALOG(e.choose("File", "Export Wavetable WAV..."), ExpectChoice(-1));
  EXPECT_FALSE(std::filesystem::exists(never));

  e.choose("File", "New Wavetable");
  ASSERT_EQ(e.frame->currentWavetable(), nullptr);
  wxTEST_DIALOG(e.choose("File", "Import Wavetable WAV..."), ExpectFile(exact));
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  EXPECT_EQ(e.frame->currentWavetable()->header.waveLength, 256);
  EXPECT_EQ(wavesOf(*e.frame->currentWavetable()), original);
  EXPECT_STREQ(e.frame->currentWavetable()->nameString(), "exact");
  EXPECT_FALSE(e.frame->currentWavetable()->hasPath()) << "Save must ask where, not overwrite the WAV";
  EXPECT_EQ(e.frame->previewSource(), PREVIEW_WAVETABLE);

  // Dropped on the wavetable display: a wavetable WAV becomes the table, a
  // .wtrs opens; neither is taken for a recording.
  WaveDisplay* display = e.frame->wavetablePanel()->display();
  drop(display, wide);
  ASSERT_NE(e.frame->currentWavetable(), nullptr);
  EXPECT_STREQ(e.frame->currentWavetable()->nameString(), "wide");
  EXPECT_EQ(e.frame->currentWavetable()->header.waveCount, 8);
  drop(display, files.file("sines.wtrs"));
  EXPECT_EQ(wavesOf(*e.frame->currentWavetable()), original);
  EXPECT_EQ(e.frame->currentSample(), nullptr);

  // A broken file says why and keeps the table.
  const Wavetable* kept = e.frame->currentWavetable();
  std::ofstream(files.file("broken.wav"), std::ios::binary) << "RIFF and then nothing a WAV holds";
  ExpectMessage::Seen seen;
  wxTEST_DIALOG(e.choose("File", "Import Wavetable WAV..."), ExpectFile(files.file("broken.wav")),
                ExpectMessage(wxID_OK, &seen));
  EXPECT_EQ(e.frame->currentWavetable(), kept);
  EXPECT_FALSE(seen.text.empty());
}

}  // namespace
