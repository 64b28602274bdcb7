#pragma once
#include <wx/window.h>

#include <algorithm>

// The widths the panels' controls are created with suit compact themes;
// GTK's spin buttons and choices need more, draw themselves clipped and
// complain when squeezed below their own size, so they get at least that.
inline void atLeastBestSize(wxWindow* control) {
  control->SetMinSize(wxSize(std::max(control->GetMinSize().x, control->GetBestSize().x), wxDefaultCoord));
}
