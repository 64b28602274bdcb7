#pragma once
#include <wx/window.h>

#include "core/view/KnobModel.h"

// Sent through the knob's own handler when the user changes its value; the
// client data points at the value (a double).
wxDECLARE_EVENT(EVT_KNOB_CHANGED, wxCommandEvent);

// A small rotary control drawn by the program: a value in [0, 1], or in
// [-1, 1] with a centre detent when bipolar, turned by dragging up and down,
// by the wheel (handed to onWheel by the application) and reset to 0 by a
// double click.
class Knob : public wxWindow {
 public:
  static constexpr int kSize = 40;

  explicit Knob(wxWindow* parent, wxWindowID id = wxID_ANY);

  void setBipolar(bool on) { model_.setBipolar(on); }
  bool bipolar() const { return model_.bipolar(); }
  // Clamps v to the knob's range and repaints; sends no event.
  void setValue(double v);
  float getValue() const { return static_cast<float>(model_.value()); }

  void onWheel(wxMouseEvent& event);

 private:
  void onPaint(wxPaintEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onMotion(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onDoubleClick(wxMouseEvent& event);
  void onCaptureLost(wxMouseCaptureLostEvent& event);
  void sendChanged();

  KnobModel model_;
  double reported_ = 0;  // the value the last change event points at
};
