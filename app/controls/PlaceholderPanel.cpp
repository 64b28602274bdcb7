/*
 * Stacks one empty titled box per title in a column, shares the height equally among them, and
 * uses the given size as both initial and minimum size.
 */
#include "app/controls/PlaceholderPanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

PlaceholderPanel::PlaceholderPanel(wxWindow* parent, std::initializer_list<const char*> titles, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (const char* title : titles) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(title));
    column->Add(box, 1, wxEXPAND);
  }
  SetSizer(column);
  SetMinSize(size);
}
