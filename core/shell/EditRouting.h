#pragma once

// Where the main window's Edit commands go. In sample mode they follow the
// preview source (the panel the user turned to last); in text mode the
// lyrics text field takes them when it has the focus, and Cut, Copy and
// Paste always, so that typing is never disturbed by the wave editor.
enum class EditCommand { SELECT_ALL, DESELECT_ALL, CUT, COPY, PASTE };
enum class EditTarget { NONE, SAMPLE_PANEL, WAVETABLE_PANEL, LYRICS_TEXT };

// editorMode: 0 none, 1 sample mode, 2 text mode.
EditTarget editTarget(EditCommand command, int editorMode, int previewSource, bool lyricsTextHasFocus);
