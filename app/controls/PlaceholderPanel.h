#pragma once
#include <wx/panel.h>

#include <initializer_list>

// Keeps the place of a panel that the editor does not have yet: its framed
// boxes with their titles and its size, and nothing inside that could look
// as if it worked.
class PlaceholderPanel : public wxPanel {
 public:
  // One box per title, stacked, sharing the height.
  PlaceholderPanel(wxWindow* parent, std::initializer_list<const char*> titles, const wxSize& size);
};
