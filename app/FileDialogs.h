#pragma once
#include <wx/string.h>

class wxWindow;

// The wildcards of the editor's file dialogs.
inline constexpr const char* kWavetableWildcard = "Wavetable files (*.wtrs)|*.wtrs";
inline constexpr const char* kWaveWildcard = "Wave files (*.wav)|*.wav;";
inline constexpr const char* kTextWildcard = "Text files (*.txt)|*.txt;|All files (*.*)|*.*;";

// A file dialog (open or save style) with the translated title and
// wildcard; the chosen path, or empty on Cancel.
wxString askForPath(wxWindow* parent, const char* title, const char* wildcard, long style);
