#pragma once
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/view/WavetableEditor.h"

class wxButton;
class wxChoice;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class Wavetable;
class WaveDisplay;
class Document;
struct PreviewControls;

// The editor of the main window's current wavetable: a wave display with
// every wave one after the other, a scroll bar, the table's name, size,
// step-travel sections and playback quality, a Destination choice with a
// Send button, and a context menu of editing operations. The panel shows the
// document's current table, edits it in place through the document and
// never owns it.
//
// The menu's "Open..." and "Save..." carry the stock open and save ids and
// are left to the main window: their command events travel up to it.
class WavetablePanel : public wxPanel {
 public:
  // The Quality choice is written into controls, which the preview voice reads.
  WavetablePanel(wxWindow* parent, PreviewControls& controls, Document& document);
  ~WavetablePanel() override;

  // Fills every control from the table; nullptr resets the editor.
  void showWavetable(Wavetable* table);
  void resetEditor();
  // Reads a .wtrs file and prepares its levels, for the document. On
  // failure the user is told why and nullptr comes back.
  std::unique_ptr<Wavetable> loadWavetable(const wxString& path);
  // The user slots as the library lists them ("U0: name"); the chosen one
  // stays chosen.
  void setDestinations(const std::vector<std::string>& labels);
  // Destination and Send: only while the module can take a table and is
  // not busy with another transfer.
  void enableSending(bool on);
  wxChoice* destination() const { return destination_; }
  wxButton* sendButton() const { return send_; }
  // The context menu's commands; off while a wavetable preview plays.
  void enableEditing(bool on);
  void updateStepMarkers(int steps);
  WaveSpan selectedWaves() const { return editor_->selectedWaves(); }


  // The edit commands, which the main window's Edit menu reaches too.
  void selectAll();
  void deselectAll();
  void cutWaves();
  void copyWaves();
  void pasteWaves();

  WaveDisplay* display() const { return display_; }
  wxMenu* contextMenu() const { return menu_.get(); }

  // What the panel asks of the main window; a hook left empty does nothing.
  // The user pressed on the display: the wavetable becomes the preview source.
  std::function<void()> onDisplayPressed;
  // Send was pressed with a table and a Destination: store it in that user slot.
  std::function<void(int slot)> onSend;
  // The cursor moved: where the preview starts, in waves, of waveCount.
  std::function<void(float wave, int waveCount)> onPreviewPositionChanged;

 private:
  void createControls();
  void createContextMenu();
  void bindEvents();
  void setQualityChoice(int index);
  // Shows the current table again after undo or redo changed it in place.
  void showChangedTable();
  // Shows the table's new size after a cut or paste, and what went wrong.
  void showClipboardEdit(int code);
  void reportEditResult(int code);
  void showScrollPosition(int offset, int maxOffset);
  // The scroll bar follows the display's view, and the display repaints.
  void showView();
  void runOperation(WaveOperation operation);
  void askAndBitcrush();

  void onDisplayLeftDown(wxMouseEvent& event);
  void onDisplayScroll(wxCommandEvent& event);
  void onDisplayMarker(wxCommandEvent& event);
  void onScrollBar(wxScrollEvent& event);
  void onNameChanged(wxCommandEvent& event);
  void onStepsChanged(wxCommandEvent& event);
  void onQualityChanged(wxCommandEvent& event);

  PreviewControls& controls_;
  Document& document_;
  int observer_ = 0;
  WaveDisplay* display_ = nullptr;
  std::unique_ptr<WavetableEditor> editor_;  // drives display_'s model
  wxScrollBar* scrollBar_ = nullptr;
  wxTextCtrl* name_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxStaticText* length_ = nullptr;
  wxSpinCtrl* steps_ = nullptr;
  wxChoice* quality_ = nullptr;
  wxChoice* destination_ = nullptr;
  wxButton* send_ = nullptr;
  std::unique_ptr<wxMenu> menu_;
};
