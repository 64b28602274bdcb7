/*
 * Maps an Edit command to the panel that takes it, from its arguments alone and with no state kept
 * between calls.
 */
#include "core/shell/EditRouting.h"

#include "core/voice/PreviewEngine.h"

EditTarget editTarget(EditCommand command, int editorMode, int previewSource, bool lyricsTextHasFocus) {
  switch (editorMode) {
    case 1:
      // A source other than PREVIEW_WAVETABLE goes to the sample panel.
      return previewSource == PREVIEW_WAVETABLE ? EditTarget::WAVETABLE_PANEL : EditTarget::SAMPLE_PANEL;
    case 2: {
      const bool selection = command == EditCommand::SELECT_ALL || command == EditCommand::DESELECT_ALL;
      return selection && !lyricsTextHasFocus ? EditTarget::WAVETABLE_PANEL : EditTarget::LYRICS_TEXT;
    }
    default:
      return EditTarget::NONE;
  }
}
