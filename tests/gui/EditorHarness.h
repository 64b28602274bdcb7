#pragma once
// The main window as the application makes it, for the tests that drive it
// as a user does.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/EditorFrame.h"
#include "app/controls/LibraryPanel.h"
#include "core/device/ProtocolConstants.h"
#include "ports/midi/RtMidiTransport.h"
#include "tests/core/TableFixtures.h"
#include "tests/core/TempDir.h"
#include "tests/gui/GuiTestSupport.h"

// A main window with its own per-user folder, a device link and transfers,
// as the application makes them.
struct Editor {
  TempDir config;
  RtMidiTransport midi;
  EditorFrame* frame = nullptr;

  // A failed toolkit assertion fails the test instead of waiting in a dialog.
  wxAssertHandler_t previousHandler = wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& function, const wxString& condition, const wxString& message) {
        ADD_FAILURE() << "wx assertion " << condition << " (" << message << ") at " << file << ":" << line << " in "
                      << function;
      });

  // keyboard: the MIDI keyboard the preferences file names, if any.
  explicit Editor(const std::string& keyboard = {}) {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    if (!keyboard.empty()) {
      std::filesystem::create_directories(config.path() + "/Korvane");
      const std::string text = "[Global]\r\nKeyboard = \"" + keyboard + "\"\r\n";
      writeBytes(settingsFile(), {text.begin(), text.end()});
    }
    frame = new EditorFrame(midi);
    frame->Show();
    pumpEventsUntil([&] { return frame->IsShownOnScreen(); });
  }
  ~Editor() {
    destroyAndWait(frame);
    wxSetAssertHandler(previousHandler);
  }
  std::string settingsFile() const { return config.path() + "/Korvane/ZT3 Editor Settings.ini"; }

  int id(const char* menu, const char* label) const { return frame->GetMenuBar()->FindMenuItem(menu, label); }
  bool enabled(const char* menu, const char* label) const {
    const int item = id(menu, label);
    EXPECT_NE(item, wxNOT_FOUND) << menu << " / " << label;
    return item != wxNOT_FOUND && frame->GetMenuBar()->IsEnabled(item);
  }
  void choose(const char* menu, const char* label) {
    const int item = id(menu, label);
    ASSERT_NE(item, wxNOT_FOUND) << menu << " / " << label;
    wxCommandEvent event(wxEVT_MENU, item);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }
  void choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }
  wxString status() const { return frame->GetStatusBar()->GetStatusText(0); }
  // The module was found and the library has read its slots: the device
  // worker is free for the next job, and the window has heard so (the
  // worker's word reaches the panels a turn of the event loop later, and
  // until then they refuse a new transfer).
  bool moduleListed() const {
    return frame->deviceState().ready() && !frame->deviceWorker().busy() &&
           frame->libraryPanel()->refreshButton()->IsEnabled() &&
           frame->libraryPanel()->slots().headerState(kSlotKindSpeech, kSpeechSlotCount - 1) !=
               LibrarySlots::HeaderState::Unknown;
  }
};

// A .wtrs file of a few waves (8 unless told).
inline std::string writeTable(const TempDir& dir, const char* name, int waves = 8) {
  auto table = makeTable(waves, 256);
  for (int w = 0; w < waves; ++w)
    for (int i = 0; i < 512; ++i) table->block(w)[i] = static_cast<std::int16_t>((i * 97 + w * 1000) % 20000 - 10000);
  table->setName("Sines");
  table->setPath(dir.file(name));
  EXPECT_EQ(table->writeWtrs(), 0);
  return dir.file(name);
}
