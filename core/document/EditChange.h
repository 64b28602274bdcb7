#pragma once
#include <vector>

// What an edit is about to do, told to the document just before it is done
// so that it can be undone: `removed` units from `at` give way to
// `inserted` new ones. Units are waves of a table, frames of a sample.
struct EditSplice {
  int at = 0;
  int removed = 0;
  int inserted = 0;
};

// An edit of the current wavetable. A change of the header alone (name,
// sections, quality) splices nothing. fieldRun: one step of a run of field
// changes (typing, a spin control), which the history keeps as one record
// while the steps come quickly.
struct TableEdit {
  const char* label = "";
  EditSplice waves;
  bool fieldRun = false;
};

// An edit of the current sample: its splices in the order they are made,
// each at a place after the next one's stretch, so that every stretch can
// be read before any of them is changed.
struct SampleEdit {
  const char* label = "";
  std::vector<EditSplice> frames;
};
