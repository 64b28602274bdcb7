#pragma once
#include <functional>
// Modal dialogs in GUI tests: wxTEST_DIALOG with failures reported to
// GoogleTest, and a dialog nobody expected cancelled instead of left open.
#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "tests/gui/GuiTestSupport.h"

class GTestModalHook : public wxTestingModalHook {
 public:
  using wxTestingModalHook::wxTestingModalHook;

 protected:
  int Enter(wxDialog* dialog) override {
    const int result = wxTestingModalHook::Enter(dialog);
    return result == wxID_NONE ? wxID_CANCEL : result;
  }
  void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook

// Runs code that must show no modal dialog at all.
#define EXPECT_NO_DIALOG(code)                                 \
  {                                                            \
    GTestModalHook noDialogHook(__FILE__, __LINE__, __func__); \
    code;                                                      \
  }

// A message box answered with `id`, its caption and text kept for the test.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  struct Seen {
    wxString caption, text;
    long style = 0;
  };
  // whileOpen: what happens while the message is up (a key, a MIDI note).
  ExpectMessage(int id, Seen* seen = nullptr, std::function<void()> whileOpen = {})
      : id_(id), seen_(seen), whileOpen_(std::move(whileOpen)) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    if (seen_) *seen_ = {dialog->GetTitle(), dialog->GetMessage(), dialog->GetMessageDialogStyle()};
    if (whileOpen_) whileOpen_();
    return id_;
  }

 private:
  int id_;
  Seen* seen_;
  std::function<void()> whileOpen_;
};

// A file dialog answered with `path`. The native dialog reports the path
// only once it has looked at the folder, so the answer waits for that.
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile> {
 public:
  explicit ExpectFile(const std::string& path, int id = wxID_OK) : path_(wxString::FromUTF8(path)), id_(id) {}

 protected:
  int OnInvoked(wxFileDialog* dialog) const override {
    dialog->SetPath(path_);
    if (id_ == wxID_OK)
      EXPECT_TRUE(pumpEventsUntil([&] { return dialog->GetPath() == path_; }, 3000))
          << "the dialog reports '" << dialog->GetPath().utf8_string() << "'";
    return id_;
  }

 private:
  wxString path_;
  int id_;
};

// A single-choice dialog answered with entry `choice` (-1: cancelled).
class ExpectChoice : public wxExpectModalBase<wxSingleChoiceDialog, ExpectChoice> {
 public:
  explicit ExpectChoice(int choice) : choice_(choice) {}

 protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override {
    if (choice_ < 0) return wxID_CANCEL;
    dialog->SetSelection(choice_);
    return wxID_OK;
  }

 private:
  int choice_;
};
