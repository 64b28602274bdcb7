#pragma once

#include <wx/string.h>

class wxWindow;

// Tells the user why a .wtrs or a WAV file could not be read or written: a
// message box for the result codes that have a message, nothing for the others.
void reportWavetableError(int code, wxWindow* parent = nullptr);
void reportWaveError(int code, wxWindow* parent = nullptr);

// Tells the user of a problem with a file or a transfer, in a message box
// captioned "Message".
void tellProblem(wxWindow* parent, const wxString& text);
