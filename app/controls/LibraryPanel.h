#pragma once
#include <wx/colour.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/view/LibrarySlots.h"

class DeviceLink;
class EditorFrame;
class Wavetable;
class WavetableTransfer;
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxSizeEvent;
struct DeviceState;

// The main window's view of the module's memory: its 10 user wavetable
// slots and 50 text-to-speech slots in two lists with each slot's name and
// size, and the buttons that move a slot into the editor (Edit, or a
// double-click), from a file into a slot (Open...), from a slot into a file
// (Save...) and read the lists again (Refresh). It is usable only while the
// module is connected and out of its bootloader.
//
// Every transfer is a job of the main window's device worker, so the
// window stays responsive and the status line, gauge and Cancel show it;
// the job's outcome comes back to this panel on the GUI thread. A receive
// that fails changes neither the editor nor any file.
class LibraryPanel : public wxPanel {
 public:
  static const wxColour kListBackground;
  static const wxColour kRowShade;
  static const wxColour kRowText;
  static const wxColour kRowCached;

  explicit LibraryPanel(EditorFrame& frame);
  ~LibraryPanel() override;

  // The module came, went, or entered or left its bootloader.
  void onDeviceStateChanged(const DeviceState& state);
  // The device worker took a job or finished one: the buttons that would
  // start a second transfer wait for it.
  void onDeviceBusy(bool busy);
  // Reads every slot's header again, with progress, once the device worker
  // is free; dropHeld also forgets the data held (Refresh).
  bool refreshAll(bool dropHeld);
  // Sends the editor's current wavetable into a user slot (the wavetable
  // panel's Send): the whole waves that fit, data first, header last, then
  // the slot's row read back. False when nothing could be started.
  bool sendCurrentWavetable(int slot);

  const LibrarySlots& slots() const { return slots_; }
  // Sends the document's speech table into a text-to-speech slot (the
  // lyrics panel's Send), as sendCurrentWavetable does.
  bool sendSpeechTable(int slot);

  // "U0: name" .. "U9: name" or "A0: name" .. "E9: name", as the rows show them.
  std::vector<std::string> destinations(int kind) const;
  wxListCtrl* userList() const { return userList_; }
  wxListCtrl* speechList() const { return speechList_; }
  wxButton* editButton() const { return edit_; }
  wxButton* openButton() const { return open_; }
  wxButton* saveButton() const { return save_; }
  wxButton* refreshButton() const { return refresh_; }

  // Rows changed: the wavetable and lyrics panels list them as destinations.
  std::function<void()> onSlotsChanged;

 private:
  void createControls();
  wxListCtrl* createList(wxWindow* parent, int kind);
  wxListCtrl* listOf(int kind) const;
  // Writes a row's columns and colours from what the slots hold.
  void showRow(int kind, int slot);
  void blankRows();
  void setColumnWidths();
  void enableButtons();
  // The kind and the first selected row of the list used last; false when
  // there is none.
  bool chosenSlot(int& kind, int& slot) const;
  // Runs work on the device worker and hands its result to done on the GUI
  // thread. False (and the user told) when the worker is busy.
  template <class Result>
  bool startJob(std::function<Result(DeviceLink&, WavetableTransfer&)> work, std::function<void(Result&)> done);

  void onItemSelected(wxListEvent& event);
  void onItemActivated(wxListEvent& event, int kind);
  void onListSize(wxSizeEvent& event);
  void onEdit();
  void onOpen();
  void onSave();
  // Receives the slot into the editor.
  void activate(int kind, int slot);
  // Receives a whole slot; done hears of it only when every byte arrived,
  // otherwise the user is told what went wrong and what stays as it was.
  void receiveSlot(int kind, int slot, const wxString& whatStaysOnFailure,
                   std::function<void(const Wavetable&)> done);
  // Sends a table made final (cropped, levels prepared) into a slot, then
  // shows the slot's row as the module reads it back.
  bool storeInSlot(int kind, int slot, std::shared_ptr<Wavetable> sent, std::function<void(bool ok)> done);
  void showReceived(int kind, std::unique_ptr<Wavetable> table);
  void writeSlotFile(int kind, int slot, const std::string& path);

  EditorFrame& frame_;
  LibrarySlots slots_;
  wxListCtrl* userList_ = nullptr;
  wxListCtrl* speechList_ = nullptr;
  wxListCtrl* activeList_ = nullptr;
  wxButton* edit_ = nullptr;
  wxButton* open_ = nullptr;
  wxButton* save_ = nullptr;
  wxButton* refresh_ = nullptr;
  bool ready_ = false;
  bool busy_ = false;
  // The lists are to be read as soon as the worker is free.
  bool refreshWanted_ = false;
};
