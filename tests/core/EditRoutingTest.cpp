/*
 * Runs editTarget over a table of mode, preview source and text focus and compares the panel or
 * text it picks for the selection and clipboard commands. The expected values follow the source in
 * mode 1, are NONE in mode 0 and depend on the focus in mode 2.
 */
#include <gtest/gtest.h>

#include "core/shell/EditRouting.h"
#include "core/voice/PreviewEngine.h"

namespace {

TEST(EditRouting, EveryCommandInEveryMode) {
  using C = EditCommand;
  using T = EditTarget;
  constexpr T W = T::WAVETABLE_PANEL, S = T::SAMPLE_PANEL, L = T::LYRICS_TEXT, N = T::NONE;
  struct Case {
    int mode, source;
    bool focus;
    T selectAll, deselectAll, clipboard;  // clipboard: Cut, Copy and Paste
  } cases[] = {
      {1, PREVIEW_WAVETABLE, false, W, W, W}, {1, PREVIEW_SAMPLE, false, S, S, S},
      {1, PREVIEW_SINE, false, S, S, S},      {1, PREVIEW_WAVETABLE, true, W, W, W},  // focus matters only in text mode
      {2, PREVIEW_WAVETABLE, true, L, L, L},  {2, PREVIEW_SAMPLE, false, W, W, L},
      {2, PREVIEW_WAVETABLE, false, W, W, L}, {0, PREVIEW_WAVETABLE, false, N, N, N},
      {0, PREVIEW_SAMPLE, true, N, N, N},
  };
  for (const auto& c : cases) {
    const std::string what =
        "mode " + std::to_string(c.mode) + ", source " + std::to_string(c.source) + (c.focus ? ", text focused" : "");
    EXPECT_EQ(editTarget(C::SELECT_ALL, c.mode, c.source, c.focus), c.selectAll) << what;
    EXPECT_EQ(editTarget(C::DESELECT_ALL, c.mode, c.source, c.focus), c.deselectAll) << what;
    // Without focus in mode 2 the clipboard still goes to the lyrics while both selections go to
    // the wavetable panel, hence its own column.
    for (const C clip : {C::CUT, C::COPY, C::PASTE})
      EXPECT_EQ(editTarget(clip, c.mode, c.source, c.focus), c.clipboard) << what;
  }
}

}  // namespace
