#pragma once
#include <wx/panel.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class EditorFrame;
class UserDictionary;
class UserPronunciations;
class Wavetable;
class wxButton;
class wxChoice;
class wxTextCtrl;
struct SpokenText;

// The lyrics editor of text mode: the user types a text, renders it with the
// speech engine into a sung wavetable (which the wavetable panel shows and
// the keyboard plays) and a speech table, and sends the speech table's
// payload to a text-to-speech slot of the module.
//
// Rendering a long text takes a noticeable time, so it runs on a thread of
// the panel; the window stays responsive and the tables arrive whole in the
// document when they are done. A newer render supersedes an older one.
class LyricsPanel : public wxPanel {
 public:
  // pronunciations: the user's own, applied to every render and shown.
  LyricsPanel(EditorFrame& frame, UserPronunciations& pronunciations);
  ~LyricsPanel() override;

  void showText(const std::string& text);
  // The text part of a speech table's payload (up to its first zero byte,
  // at most 2047 characters); anything else empties the field.
  void showSpeechTable(const Wavetable* table);
  void clear();
  std::string text() const;

  // Renders `text` and makes its tables the document's current ones, named
  // `name` (16 characters at most), with `key` marked on the keyboard. A
  // text that gives no wave changes nothing. The tables start a new
  // history, as opened ones; the Render button's replace the current ones
  // as an edit that can be undone.
  void render(const std::string& text, const std::string& name, int key = 60);
  // A render was asked for and has not arrived yet.
  bool isRendering() const { return rendering_; }

  // The text-to-speech slots as the library lists them; the chosen one stays chosen.
  void setDestinations(const std::vector<std::string>& labels);
  // Destination and Send: only while the module can take a payload.
  void enableSending(bool on);

  // Asks for a word and how it is to be sung, and keeps it in the user's
  // dictionary; an empty pronunciation gives the word back to the rules.
  void askPronunciation();

  wxTextCtrl* textField() const { return text_; }
  wxTextCtrl* phonemeLine() const { return phonemes_; }
  wxButton* pronounceButton() const { return pronounce_; }
  wxButton* renderButton() const { return render_; }
  wxChoice* destination() const { return destination_; }
  wxButton* sendButton() const { return send_; }

 private:
  struct Request {
    std::string text, name;
    int key = 60;
    bool undoable = false;
    unsigned generation = 0;
    std::shared_ptr<const UserDictionary> dictionary;
  };
  void showPhonemes();
  void onRender();
  void startRender(const std::string& text, const std::string& name, int key, bool undoable);
  void onSend();
  void renderLoop();
  void apply(const Request& request, SpokenText& spoken);

  EditorFrame& frame_;
  UserPronunciations& pronunciations_;
  wxTextCtrl* text_ = nullptr;
  wxTextCtrl* phonemes_ = nullptr;
  wxButton* pronounce_ = nullptr;
  wxButton* render_ = nullptr;
  wxChoice* destination_ = nullptr;
  wxButton* send_ = nullptr;
  unsigned generation_ = 0;  // GUI thread: the render whose result counts
  bool rendering_ = false;   // GUI thread

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;  // guarded by mutex_
  bool quit_ = false;               // guarded by mutex_
  std::thread thread_;              // last: starts once everything above is made
};
