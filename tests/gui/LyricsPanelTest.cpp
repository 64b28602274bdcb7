// Text mode as a user meets it: lyrics typed and rendered, text files in and
// out, and the payload sent to a text-to-speech slot of zt3-sim.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/controls/LibraryPanel.h"
#include "app/controls/LyricsPanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "core/device/ProtocolConstants.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechPayload.h"
#include "tests/gui/DialogTesting.h"
#include "tests/gui/EditorHarness.h"
#include "tests/tools/SimProcess.h"

namespace {

// The event goes straight to the button's handlers, so they have run when press returns. The
// assertion leaves only this function: after a disabled button is reported, the calling test goes
// on.
void press(wxButton* button) {
  ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// Reads up to the first zero byte, so the text in the payload must be zero-terminated.
std::string payloadText(const Wavetable& speech) {
  return std::string(reinterpret_cast<const char*>(speech.data()) + kSpeechTextOffset);
}

// A text entry dialog answered with `value` and OK.
class ExpectText : public wxExpectModalBase<wxTextEntryDialog, ExpectText> {
 public:
  explicit ExpectText(const char* value) : value_(value) {}

 protected:
  // The dialog takes the value before the modal loop is answered, so the code that opened it finds
  // the text in place when it sees wxID_OK.
  int OnInvoked(wxTextEntryDialog* dialog) const override {
    dialog->SetValue(value_);
    return wxID_OK;
  }

 private:
  // Only the pointer is kept; the string must outlive the expectation, as the literals passed here
  // do.
  const char* value_;
};

// Types the lyrics and presses Render; true once the tables have arrived.
bool renderLyrics(Editor& e, const char* lyrics) {
  LyricsPanel* panel = e.frame->lyricsPanel();
  panel->textField()->SetValue(lyrics);
  press(panel->renderButton());
  // Waits for the end of rendering, not for a result: lyrics that yield no table, such as "hmm",
  // also give true. Only running out of time gives false.
  return pumpEventsUntil([&] { return !panel->isRendering(); }, 20000);
}

TEST(LyricsPanel, RenderSingsTheTextAndTheTextFilesGoInAndOut) {
  Editor e;
  e.choose("File", "New Text Wavetable");
  ASSERT_EQ(e.frame->editorMode(), kTextMode);
  LyricsPanel* panel = e.frame->lyricsPanel();
  ASSERT_TRUE(panel->IsShown());
  EXPECT_FALSE(panel->sendButton()->IsEnabled()) << "no module";
  EXPECT_FALSE(e.enabled("File", "Export Text file...")) << "nothing rendered yet";

  ASSERT_TRUE(renderLyrics(e, "Hello world"));
  const Wavetable* sung = e.frame->currentWavetable();
  const Wavetable* speech = e.frame->document().speechTable();
  ASSERT_NE(sung, nullptr);
  ASSERT_NE(speech, nullptr);
  EXPECT_EQ(sung->header.waveCount, 96) << "three syllables of 32 waves";
  EXPECT_EQ(sung->header.waveLength, 256);
  EXPECT_STREQ(e.frame->currentWavetable()->nameString(), "Hello world");
  EXPECT_EQ(payloadText(*speech), "Hello world");
  EXPECT_NE(speech->data()[kSpeechPhonemeOffset], 0) << "the phonemes follow from byte 2048";
  EXPECT_EQ(e.frame->keyboard()->markedKey(), 60);

  // A text without vowels changes nothing.
  ASSERT_TRUE(renderLyrics(e, "hmm"));
  // Compares addresses: the table from "Hello world" must still be the document's own, not an
  // equal one built anew.
  EXPECT_EQ(e.frame->currentWavetable(), sung);

  // Out: the payload's text, nothing more.
  TempDir files;
  ASSERT_TRUE(e.enabled("File", "Export Text file..."));
  wxTEST_DIALOG(e.choose("File", "Export Text file..."), ExpectFile(files.file("out.txt")));
  // Comparing all 11 bytes rules out a terminating zero, a line break or phonemes written after
  // the text.
  EXPECT_EQ(readBytes(files.file("out.txt")), (std::vector<std::uint8_t>{'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o',
                                                                         'r', 'l', 'd'}));

  // In: rendered at once and named after the file; a file over 262144
  // bytes asks first.
  const std::string exact = files.file("Exactly the limit of text.txt");
  // The phrase has 12 characters, so the loop stops at 21846 * 12 = 262152, and the resize cuts 8
  // to land exactly on 0x40000 = 262144.
  std::string words;
  while (words.size() < 0x40000) words += "sing a song ";
  words.resize(0x40000);
  writeBytes(exact, {words.begin(), words.end()});
  // Its sung table is far larger than a user slot, which the wavetable
  // panel tells as it shows it.
  wxTEST_DIALOG(
      {
        e.choose("File", "Import Text file...");
        pumpEventsUntil([&] { return !panel->isRendering(); }, 20000);
      },
      ExpectFile(exact), ExpectMessage(wxID_OK).Describe("larger than user slot capacity"));
  // The wait inside the dialog block drops its result, so a rendering that ran out of time is
  // caught here.
  ASSERT_FALSE(panel->isRendering());
  // The name is the file's name without its extension, cut to 16 characters.
  EXPECT_STREQ(e.frame->currentWavetable()->nameString(), "Exactly the limi");
  EXPECT_EQ(panel->text().size(), 0x40000u);

  const std::string over = files.file("over.txt");
  // One character more gives 262145 bytes, the smallest size that brings up the question.
  words += "x";
  writeBytes(over, {words.begin(), words.end()});
  const Wavetable* before = e.frame->currentWavetable();
  ExpectMessage::Seen asked;
  wxTEST_DIALOG(e.choose("File", "Import Text file..."), ExpectFile(over), ExpectMessage(wxID_CANCEL, &asked));
  EXPECT_EQ(asked.text, "File is too big. Text will be truncated.");
  EXPECT_EQ(e.frame->currentWavetable(), before) << "Cancel leaves everything as it was";

  // Leaving text mode empties the lyrics.
  e.choose("File", "New Wavetable");
  EXPECT_EQ(panel->text(), "");
  EXPECT_EQ(e.frame->document().speechTable(), nullptr);
}

TEST(LyricsPanel, AWordCanBeGivenItsOwnPronunciation) {
  Editor e;
  e.choose("File", "New Text Wavetable");
  LyricsPanel* panel = e.frame->lyricsPanel();
  panel->textField()->SetValue("tomato soup");
  // No events are pumped after SetValue: the phoneme line must follow the text at once, without
  // Render.
  const wxString byTheRules = panel->phonemeLine()->GetValue();
  ASSERT_FALSE(byTheRules.empty());

  // One press opens two dialogs in turn, first for the word, then for its phonemes; the
  // expectations must stand in that order.
  wxTEST_DIALOG(press(panel->pronounceButton()), ExpectText("tomato"), ExpectText("TAHMAA1TOW"));
  const wxString own = panel->phonemeLine()->GetValue();
  EXPECT_NE(own, byTheRules);
  // Find returns a position, and 0 is a valid one for the first word, hence the comparison with
  // wxNOT_FOUND.
  EXPECT_NE(own.Find("TAHMAA1TOW"), wxNOT_FOUND) << own;
  // The dictionary is on disk as soon as the dialogs are answered, while the editor is still open.
  EXPECT_TRUE(std::filesystem::exists(e.config.path() + "/Korvane/ZT3 User Dictionary.txt"));

  ExpectMessage::Seen refused;
  // The third expectation answers the refusal, whose text has to name "QX" out of the typed SQXP.
  wxTEST_DIALOG(press(panel->pronounceButton()), ExpectText("soup"), ExpectText("SQXP"),
                ExpectMessage(wxID_OK, &refused));
  EXPECT_NE(refused.text.Find("QX"), wxNOT_FOUND) << refused.text;
  EXPECT_EQ(panel->phonemeLine()->GetValue(), own) << "a refused pronunciation changes nothing";

  // Rendering sings the user's pronunciation.
  ASSERT_TRUE(renderLyrics(e, "tomato soup"));
  const char* payload = reinterpret_cast<const char*>(e.frame->document().speechTable()->data());
  // The payload must carry the very phonemes the panel displays, the user's entry included.
  EXPECT_EQ(std::string(payload + kSpeechPhonemeOffset), own.utf8_string());
}

TEST(LyricsPanel, SendStoresThePayloadInTheChosenSlot) {
  SimProcess sim;
  ASSERT_TRUE(sim.ready());
  Editor e;
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  e.choose("File", "New Text Wavetable");
  LyricsPanel* panel = e.frame->lyricsPanel();
  ASSERT_TRUE(panel->sendButton()->IsEnabled());
  // Row 37 is D7: 3 * 10 + 7, with A as 0 and ten slots to a letter.
  EXPECT_EQ(panel->destination()->GetString(37), "D7: (empty)");

  // Send before Render renders, and sends nothing.
  panel->textField()->SetValue("sing along");
  panel->destination()->SetSelection(37);
  press(panel->sendButton());
  // A speech table in the document marks the end of the rendering; only then does the count of
  // messages below mean anything.
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->document().speechTable() != nullptr; }, 20000));
  EXPECT_EQ(sim.received("F0 3E 1A 7F 13 02"), 0);

  press(panel->sendButton());
  // The new label shows that the send has ended and the slot's name has reached the choice.
  ASSERT_TRUE(pumpEventsUntil([&] { return panel->destination()->GetString(37) == "D7: sing along"; }, 20000));
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  LibraryPanel* library = e.frame->libraryPanel();
  EXPECT_EQ(library->speechList()->GetItemTextColour(37), LibraryPanel::kRowCached);
  EXPECT_EQ(panel->destination()->GetSelection(), 37);

  // Received anew, the slot holds the payload byte for byte.
  const Wavetable& sent = *e.frame->document().speechTable();
  // The bytes are copied because New Wavetable below takes the speech table out of the document,
  // and `sent` must not be used after that.
  const std::vector<std::uint8_t> sentBytes(sent.data(), sent.data() + sent.length);
  press(library->refreshButton());
  ASSERT_TRUE(pumpEventsUntil([&] { return e.moduleListed(); }, 20000));
  // The refresh has to drop the cached table; otherwise the final comparison could be met by the
  // copy kept from sending.
  ASSERT_FALSE(library->slots().held(kSlotKindSpeech, 37));
  // Also clears the speech table, so that the wait below can end only with the one received from
  // the slot.
  e.choose("File", "New Wavetable");
  // Edit on the row receives it and sings it again.
  library->speechList()->SetItemState(37, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, library->speechList()->GetId());
  activated.SetEventObject(library->speechList());
  // An event built by hand carries no row, so the index is filled in for the handler.
  activated.m_itemIndex = 37;
  library->speechList()->ProcessWindowEvent(activated);
  ASSERT_TRUE(pumpEventsUntil([&] { return e.frame->document().speechTable() != nullptr; }, 20000));
  EXPECT_EQ(e.frame->editorMode(), kTextMode);
  EXPECT_EQ(panel->text(), "sing along");
  const Wavetable& received = library->slots().table(kSlotKindSpeech, 37);
  EXPECT_EQ(std::vector<std::uint8_t>(received.data(), received.data() + received.length), sentBytes)
      << "what was sent came back byte for byte";

  // Without the module, Destination and Send wait for it.
  sim.stop();
  // The loss of the module is noticed only while events run, so the test waits for Send to go grey
  // and then expects Destination to be grey already.
  EXPECT_TRUE(pumpEventsUntil([&] { return !panel->sendButton()->IsEnabled(); }, 20000));
  EXPECT_FALSE(panel->destination()->IsEnabled());
}

}  // namespace
