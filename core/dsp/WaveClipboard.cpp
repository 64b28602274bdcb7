/*
 * Moves whole wave blocks between a table and a clipboard as raw samples. Cutting is a copy
 * followed by closing the gap; pasting opens a gap and fills it, provided the block layouts agree.
 * Table lengths count bytes, whereas block sizes and clipboard lengths count samples, hence the
 * conversions by kSampleBytes.
 */
#include "core/dsp/WaveClipboard.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/model/Wavetable.h"

namespace {

constexpr std::size_t kSampleBytes = sizeof(std::int16_t);

// Blocks are pasted without conversion, so size, wave length and symmetry must all match; a speech
// table never does.
bool sameBlocks(const Wavetable& table, const WaveClipboard& clipboard) {
  return !table.isSpeech() && clipboard.blockSize == table.blockSize() &&
         clipboard.waveLength == table.header.waveLength && clipboard.fullWaves == (table.symmetry() == 0);
}

}  // namespace

int copyWaves(Wavetable& table, WaveClipboard& clipboard, int first, int n) {
  const int s = table.blockSize();
  const long need = static_cast<long>(n) * s;
  // The table length is in bytes: with blocks of 2048 samples, first = 1 and n = 2 need 3 * 2048 *
  // 2 = 12288 bytes. A range that does not fit empties the clipboard yet returns kClipboardOk.
  if (need < 0 || first < 0 || static_cast<long>(first + n) * s * 2 > static_cast<long>(table.length) ||
      !table.data()) {
    clipboard.length = 0;
    return kClipboardOk;
  }
  // The buffer only grows; a smaller copy reuses it, so length, not capacity, tells how much is
  // valid.
  if (clipboard.capacity < need) {
    clipboard.samples.reset(new (std::nothrow) std::int16_t[need]);
    clipboard.capacity = clipboard.samples ? static_cast<int>(need) : 0;
    if (!clipboard.samples) {
      clipboard.length = 0;
      return kClipboardNoMemory;
    }
  }
  if (need > 0) std::memcpy(clipboard.samples.get(), table.block(first), need * kSampleBytes);
  clipboard.length = static_cast<int>(need);
  clipboard.blockSize = s;
  clipboard.waveLength = table.header.waveLength;
  clipboard.fullWaves = table.symmetry() == 0;
  return kClipboardOk;
}

int cutWaves(Wavetable& table, WaveClipboard& clipboard, int first, int n) {
  const int code = copyWaves(table, clipboard, first, n);
  // An empty clipboard after a successful copy means nothing was taken, so the table must stay as
  // it is. Past this point the range is known to lie inside the table.
  if (code != kClipboardOk || clipboard.length == 0) return code;
  const long s = table.blockSize();
  const long total = table.length / kSampleBytes;
  const long cut = n * s;
  const long tail = total - (first + n) * s;
  std::int16_t* at = table.block(first);
  std::memmove(at, at + cut, tail * kSampleBytes);
  std::fill(at + tail, at + tail + cut, std::int16_t{0});
  table.length -= static_cast<unsigned>(cut * kSampleBytes);
  table.header.waveCount = static_cast<std::uint16_t>(table.header.waveCount - n);
  return kClipboardOk;
}

int pasteWaves(Wavetable& table, const WaveClipboard& clipboard, int i, const std::function<void()>& detachViews) {
  if (clipboard.length <= 0 || !clipboard.samples) return kClipboardOk;
  if (!sameBlocks(table, clipboard)) return kClipboardOtherBlocks;
  const int s = table.blockSize();
  const int n = clipboard.length / s;
  if (n == 0) return kClipboardOk;
  // The header keeps the wave count in 16 bits, so a larger sum would wrap.
  if (table.header.waveCount + n > 0xFFFF) return kClipboardTooManyWaves;
  const long added = static_cast<long>(n) * s;
  // Never beyond the blocks the table holds.
  i = std::clamp(i, 0, static_cast<int>(table.header.waveCount));
  const unsigned old = table.length;
  table.header.waveCount = static_cast<std::uint16_t>(table.header.waveCount + n);
  table.length = old + static_cast<unsigned>(added * kSampleBytes);
  if (static_cast<long>(table.capacity()) < static_cast<long>(table.length)) {
    // The hook runs only when the table has to grow, and before reserve() touches the storage.
    if (detachViews) detachViews();
    if (table.reserve() != 0) return kClipboardNoMemory;
  }
  // The address is taken after reserve(), since growing may have replaced the storage.
  std::int16_t* at = table.samples() + static_cast<long>(i) * s;
  const long moved = static_cast<long>(old / kSampleBytes) - static_cast<long>(i) * s;
  if (moved > 0) std::memmove(at + added, at, moved * kSampleBytes);
  std::memcpy(at, clipboard.samples.get(), added * kSampleBytes);
  return kClipboardOk;
}

const char* clipboardErrorMessage(int code) {
  switch (code) {
    case kClipboardOtherBlocks:
      return "The clipboard holds waves of another length or layout !";
    case kClipboardTooManyWaves:
      return "Too many waves !";
    case kClipboardNoMemory:
      return "Not enough memory !";
    default:
      // Null stands for kClipboardOk and any unknown code: there is nothing to show.
      return nullptr;
  }
}
