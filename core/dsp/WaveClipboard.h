#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class Wavetable;

// The editor's clipboard of whole wave blocks. Besides the samples it
// remembers the block format of the table they came from, so that a paste
// into a table with other blocks can be refused instead of leaving the
// table's length out of step with its header.
struct WaveClipboard {
  std::unique_ptr<std::int16_t[]> samples;
  int capacity = 0;  // samples
  int length = 0;    // samples
  // Block format of the source table.
  int blockSize = 0;
  int waveLength = 0;
  bool fullWaves = true;

  int blockCount() const { return blockSize > 0 ? length / blockSize : 0; }
};

// Results of the clipboard operations.
inline constexpr int kClipboardOk = 0;
// The clipboard's blocks have another format than the table's; nothing changed.
inline constexpr int kClipboardOtherBlocks = 1;
// The table would hold more waves than its header can count; nothing changed.
inline constexpr int kClipboardTooManyWaves = 2;
// Out of memory. After a failed copy the clipboard is empty; after a failed
// paste the table has no data (Wavetable::reserve).
inline constexpr int kClipboardNoMemory = 4;

// Copies blocks first..first+n-1 into the clipboard.
int copyWaves(Wavetable& table, WaveClipboard& clipboard, int first, int n);

// Copies the blocks, then removes them from the table: the blocks behind
// move down and the n blocks of slack after the new end are zeroed. Nothing
// is removed when the copy fails.
int cutWaves(Wavetable& table, WaveClipboard& clipboard, int first, int n);

// Inserts the clipboard's blocks before block i (i = waveCount appends).
// When the table must grow, detachViews runs first so that nothing keeps
// pointing at the old buffer. A clipboard of another block format is refused
// with kClipboardOtherBlocks and the table is left unchanged; an empty
// clipboard changes nothing.
int pasteWaves(Wavetable& table, const WaveClipboard& clipboard, int i, const std::function<void()>& detachViews = {});

// The message a front end shows for a clipboard result, or nullptr for none.
const char* clipboardErrorMessage(int code);
