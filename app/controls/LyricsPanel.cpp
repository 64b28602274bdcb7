/*
 * Turns typed lyrics into a sung wavetable and a speech table, and hands the speech table to the
 * library panel for sending. A request passes from the GUI thread through the single slot
 * pending_, guarded by mutex_, to a worker thread that runs the speech engine and posts the result
 * back with CallAfter. On the GUI thread, apply() drops results whose generation is out of date
 * and puts the others into the document. The phoneme line comes from the text field and the user's
 * pronunciations, not from a render.
 */
#include "app/controls/LyricsPanel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cstring>

#include "app/EditorFrame.h"
#include "app/controls/LibraryPanel.h"
#include "app/controls/VirtualKeyboard.h"
#include "core/model/Wavetable.h"
#include "core/shell/UserPronunciations.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"

namespace {
constexpr int kControlHeight = 24;
}

LyricsPanel::LyricsPanel(EditorFrame& frame, UserPronunciations& pronunciations)
    : wxPanel(&frame, wxID_ANY, wxDefaultPosition, wxSize(650, 150)),
      frame_(frame),
      pronunciations_(pronunciations) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Lyrics editor:"));
  wxWindow* inside = box->GetStaticBox();
  text_ = new wxTextCtrl(inside, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  render_ = new wxButton(inside, wxID_ANY, _("Render"), wxDefaultPosition, wxSize(60, kControlHeight));
  render_->SetToolTip(_("Convert text to wavetable using text-to-speech engine."));
  const wxString noSlot[] = {wxString()};
  destination_ = new wxChoice(inside, wxID_ANY, wxDefaultPosition, wxSize(150, kControlHeight), 1, noSlot);
  destination_->SetToolTip(_("Set the TTS slot."));
  send_ = new wxButton(inside, wxID_ANY, _("Send"), wxDefaultPosition, wxSize(60, kControlHeight));
  send_->SetToolTip(_("Transfer the TTS wavetable."));
  // Both stay off until enableSending(true).
  destination_->Disable();
  send_->Disable();
  // What the module will sing, so that a mispronounced word can be found
  // and given its own pronunciation.
  phonemes_ = new wxTextCtrl(inside, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  phonemes_->SetToolTip(_("The phonemes the module will sing."));
  pronounce_ = new wxButton(inside, wxID_ANY, _("Pronounce..."), wxDefaultPosition, wxSize(-1, kControlHeight));
  pronounce_->SetToolTip(_("Set how a word is sung: its phonemes, kept in your own dictionary."));

  // One row of six columns; column 4 is the stretch spacer, so spare width pushes Pronounce to the
  // right edge.
  auto* controls = new wxFlexGridSizer(1, 6, 5, 5);
  controls->AddGrowableCol(4);
  controls->Add(render_, 0, wxALIGN_CENTRE_VERTICAL);
  controls->Add(new wxStaticText(inside, wxID_ANY, _("Destination:")), 0, wxALIGN_CENTRE_VERTICAL);
  controls->Add(destination_, 0, wxALIGN_CENTRE_VERTICAL);
  controls->Add(send_, 0, wxALIGN_CENTRE_VERTICAL);
  controls->AddStretchSpacer();
  controls->Add(pronounce_, 0, wxALIGN_CENTRE_VERTICAL);
  auto* grid = new wxFlexGridSizer(3, 1, 5, 5);
  grid->AddGrowableRow(0);
  grid->AddGrowableCol(0);
  grid->Add(text_, 1, wxEXPAND);
  grid->Add(phonemes_, 0, wxEXPAND);
  grid->Add(controls, 0, wxEXPAND);
  box->Add(grid, 1, wxEXPAND);
  SetSizer(box);
  // Text mode gives the lyrics their natural height: never less than the
  // field and a whole row of controls.
  SetMinSize(wxSize(650, std::max(150, box->GetMinSize().GetHeight())));

  render_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onRender(); });
  send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onSend(); });
  pronounce_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { askPronunciation(); });
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { showPhonemes(); });
  // Started as the last step: if building the controls threw with the thread already running,
  // destroying the joinable std::thread would end the program.
  thread_ = std::thread([this] { renderLoop(); });
}

LyricsPanel::~LyricsPanel() {
  {
    // Setting quit_ under the lock keeps the worker from missing the wake-up between testing its
    // condition and going to sleep. A render already running is finished before join() returns;
    // one still pending is dropped.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  // A result posted meanwhile is dropped with the panel's pending events.
  thread_.join();
}

void LyricsPanel::showText(const std::string& text) {
  // ChangeValue sends no wxEVT_TEXT, so the phoneme line has to be brought up to date by hand.
  text_->ChangeValue(wxString(text.c_str(), wxConvLibc));
  showPhonemes();
}

void LyricsPanel::showPhonemes() { phonemes_->ChangeValue(pronunciations_.phonemesOf(text())); }

void LyricsPanel::askPronunciation() {
  // The word under the selection, or the one the user types.
  wxString word = text_->GetStringSelection().Trim().Trim(false);
  wxTextEntryDialog askWord(this, _("Word:"), _("Pronounce as..."), word);
  if (askWord.ShowModal() != wxID_OK) return;
  word = askWord.GetValue().Trim().Trim(false);
  if (word.empty()) return;
  const std::string narrow(word.mb_str(wxConvLibc));
  // The field starts with the phonemes the word has now, so confirming it unchanged stores them as
  // the user's own pronunciation.
  wxTextEntryDialog askPhonemes(
      this, wxString::Format(_("Phonemes for \"%s\" (empty: back to the rules):"), word), _("Pronounce as..."),
      wxString::FromUTF8(pronunciations_.phonemesOf(narrow)));
  if (askPhonemes.ShowModal() != wxID_OK) return;
  const std::string phonemes(askPhonemes.GetValue().Trim().Trim(false).utf8_string());
  // Both calls return a message for the user, empty on success.
  const std::string problem =
      phonemes.empty() ? pronunciations_.forget(narrow) : pronunciations_.pronounce(narrow, phonemes);
  if (!problem.empty()) {
    wxMessageBox(wxString::FromUTF8(problem), _("Pronounce as..."), wxOK | wxICON_EXCLAMATION, this);
    return;
  }
  showPhonemes();
}

void LyricsPanel::showSpeechTable(const Wavetable* table) {
  if (!table || !table->isSpeech() || !table->data()) return clear();
  // The text part ends at its first zero, and never runs into the phonemes.
  const char* bytes = reinterpret_cast<const char*>(table->data()) + kSpeechTextOffset;
  const std::size_t limit = std::min<std::size_t>(kSpeechTextMax, table->length);
  showText(std::string(bytes, strnlen(bytes, limit)));
}

void LyricsPanel::clear() { showText(std::string()); }

std::string LyricsPanel::text() const {
  // The speech engine reads the system's narrow character set.
  const wxCharBuffer narrow = text_->GetValue().mb_str(wxConvLibc);
  // A null buffer becomes an empty text, because a std::string must not be built from a null
  // pointer.
  return narrow.data() ? std::string(narrow.data()) : std::string();
}

// The choice is kept by index, not by label, since onSend() uses the index as the slot number.
// With slot 7 chosen, a list of 50 labels keeps 7, while a list of 5 leaves nothing chosen.
void LyricsPanel::setDestinations(const std::vector<std::string>& labels) {
  const int chosen = destination_->GetSelection();
  destination_->Clear();
  for (const std::string& label : labels) destination_->Append(wxString::FromUTF8(label));
  if (chosen != wxNOT_FOUND && chosen < static_cast<int>(labels.size())) destination_->SetSelection(chosen);
}

void LyricsPanel::enableSending(bool on) {
  destination_->Enable(on);
  send_->Enable(on);
}

void LyricsPanel::onRender() {
  const std::string lyrics = text();
  // The lyrics serve as the name too, and the key is the default of Request, 60.
  startRender(lyrics, lyrics, Request{}.key, true);
}

void LyricsPanel::render(const std::string& text, const std::string& name, int key) {
  startRender(text, name, key, false);
}

void LyricsPanel::startRender(const std::string& text, const std::string& name, int key, bool undoable) {
  rendering_ = true;
  {
    std::lock_guard lock(mutex_);
    // Overwrites a request the worker has not taken yet, so at most one waits. The dictionary
    // snapshot lets the worker render without touching pronunciations_, which the GUI thread may
    // change meanwhile.
    pending_ = Request{text, name, key, undoable, ++generation_, pronunciations_.snapshot()};
  }
  wake_.notify_all();
}

void LyricsPanel::renderLoop() {
  // The engine belongs to this thread: preparing a text and rendering its
  // waves never overlap with another user of an engine.
  SpeechEngine engine;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition is tested before sleeping, so a request made before the thread got here is not
    // lost.
    wake_.wait(lock, [this] { return quit_ || pending_; });
    if (quit_) return;
    // Emptying pending_ as it is taken keeps the next wait from running the same request again.
    const Request request = *std::exchange(pending_, std::nullopt);
    // Rendering runs without the lock; otherwise startRender() would block the GUI thread until
    // the render ended.
    lock.unlock();
    auto spoken = std::make_shared<SpokenText>(renderText(engine, request.text.c_str(), request.dictionary.get()));
    // The lambda holds its own copy of the request and a share of the result, as both locals are
    // gone or replaced by the time the GUI thread runs it.
    CallAfter([this, request, spoken] { apply(request, *spoken); });
    lock.lock();
  }
}

// If renders 5 and 6 were asked for, generation_ is 6: the result of 5 returns early and leaves
// rendering_ set, and that of 6 clears it, even when it brings no waves.
void LyricsPanel::apply(const Request& request, SpokenText& spoken) {
  // Only the last render asked for counts.
  if (request.generation != generation_) return;
  rendering_ = false;
  // A text without vowels (or without memory) changes nothing.
  if (!spoken.sung || !spoken.speech || spoken.sung->header.waveCount == 0) return;
  spoken.sung->setName(request.name);
  spoken.speech->setName(request.name);
  frame_.stopPreview();
  Document& document = frame_.document();
  if (request.undoable) {
    document.replaceWavetable("Render", std::move(spoken.sung), std::move(spoken.speech));
  } else {
    document.setWavetable(std::move(spoken.sung));
    document.setSpeechTable(std::move(spoken.speech));
  }
  frame_.keyboard()->setKeyState(VirtualKeyboard::MARKED_KEY, request.key, false);
}

void LyricsPanel::onSend() {
  // Without a speech table, Send only starts a render; nothing is transferred by this click.
  if (!frame_.document().speechTable()) return onRender();
  const int slot = destination_->GetSelection();
  if (slot == wxNOT_FOUND) return;
  frame_.libraryPanel()->sendSpeechTable(slot);
}
