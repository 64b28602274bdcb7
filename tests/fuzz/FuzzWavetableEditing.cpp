// Hostile .wtrs files through the wavetable editor: loading builds the
// levels, a few editing commands chosen by the input run on the waves it
// selects, and what is left is saved over the file and loaded again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/dsp/WavetableLoading.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "core/view/WaveDisplayModel.h"
#include "core/view/WavetableEditor.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/SeedFiles.h"
#include "tests/fuzz/WtrsSizeCap.h"

namespace {

// The input starts with the commands, three bytes each: what (the kind, and
// in what / kCommandKinds its variant), and the selection from one wave to
// another, the cursor standing on the second; the .wtrs file follows them.
constexpr std::size_t kCommandCount = 4;
constexpr std::size_t kCommandBytes = 3;
constexpr std::size_t kScriptBytes = kCommandCount * kCommandBytes;

// Levels and phase alignment of a wave length that is not a power of two
// take the plain transform, about n^2 steps a wave: the table is kept small
// enough that such an input still takes milliseconds, also after copies of
// the whole table were pasted into it.
constexpr std::uint64_t kMaxTableSamples = 1 << 14;

enum Command { kApply, kCopy, kCut, kPaste, kSteps, kQuality, kCommandKinds };
constexpr WaveOperation kOperations[] = {WaveOperation::NORMALIZE_TABLE, WaveOperation::NORMALIZE_WAVES,
                                         WaveOperation::ALIGN_PHASES,    WaveOperation::BITCRUSH,
                                         WaveOperation::COMPRESS,        WaveOperation::SMOOTH};

// Normalizing brings each peak that is not silence to full scale: the 16.16
// gain, rounded down, may leave it one step short of 32767 or take a
// negative peak to -32768.
bool atFullScale(const Wavetable& t, int first, int end) {
  const int peak = peakOf(t, first, end);
  return peak >= 32766 && peak <= 32768;
}

// The editor keeps its table whole after every command: the header and the
// valid bytes agree, and the display shows every wave.
bool consistent(const Wavetable& t, const WaveDisplayModel& display) {
  if (t.isSpeech()) return true;
  const int count = t.header.waveCount;
  return count >= kMinWaveCount && count <= kMaxWaveCount && t.length == static_cast<unsigned>(t.dataSize()) &&
         t.capacity() >= t.dataSize() && t.expandedLength() == count * t.header.waveLength &&
         display.sampleCount() == static_cast<std::uint64_t>(t.expandedLength()) && display.samples() == t.expanded();
}

void run(WavetableEditor& editor, WaveDisplayModel& display, const std::uint8_t* command) {
  Wavetable& t = *editor.table();
  const float n = t.header.waveLength;
  display.setRange(0, command[1] * n, command[2] * n);
  display.setMarker(WavetableEditor::kCursorMarker, command[2] * n, 0);
  const WaveSpan span = editor.selectedWaves();
  const int first = span.count != 0 ? span.first : 0;
  const int end = span.count != 0 ? span.first + span.count : t.header.waveCount;
  const int variant = command[0] / kCommandKinds;
  switch (command[0] % kCommandKinds) {
    case kApply: {
      constexpr int kKinds = static_cast<int>(std::size(kOperations));
      const WaveOperation operation = kOperations[variant % kKinds];
      std::vector<bool> silent;
      for (int b = first; b < end; ++b) silent.push_back(peakOf(t, b, b + 1) == 0);
      const bool rangeSilent = std::all_of(silent.begin(), silent.end(), [](bool s) { return s; });
      if (!editor.apply(operation, 1 + variant / kKinds * 2)) break;
      if (operation == WaveOperation::NORMALIZE_TABLE && !rangeSilent && !atFullScale(t, first, end)) __builtin_trap();
      if (operation == WaveOperation::NORMALIZE_WAVES) {
        for (int b = first; b < end; ++b)
          if (!silent[static_cast<std::size_t>(b - first)] && !atFullScale(t, b, b + 1)) __builtin_trap();
      }
      break;
    }
    case kCopy:
      editor.copy();
      break;
    case kCut:
      editor.cut();
      break;
    case kPaste:
      editor.paste();
      break;
    case kSteps:
      editor.setSteps(command[1] - 8);
      break;
    default:
      editor.setQuality(static_cast<Quality>(variant % 3));
      break;
  }
}

// Saving and loading again keeps the header and, up to the one step the
// file's floats may lose, every sample of every wave.
void checkSavedCopy(Wavetable& t) {
  if (t.writeWtrs() != kWtrsOk) __builtin_trap();
  std::string error;
  const auto again = loadWavetableFile(t.path(), error);
  if (!again) __builtin_trap();
  // A speech payload has no symmetry, and a mirrored table without negation
  // is saved as the full waves it stands for.
  const bool dropsSymmetry = t.isSpeech() || t.symmetry() == kFlagMirror;
  const auto flags = static_cast<std::uint8_t>(dropsSymmetry ? t.header.flags & ~kSymmetryMask : t.header.flags);
  const WavetableHeader& h = again->header;
  if (std::memcmp(h.name, t.header.name, sizeof h.name) != 0 || h.waveCount != t.header.waveCount ||
      h.waveLength != t.header.waveLength || h.sections != t.header.sections || h.auxValue != t.header.auxValue ||
      h.flags != flags)
    __builtin_trap();
  if (t.isSpeech()) {
    if (again->length != t.length || std::memcmp(again->data(), t.data(), t.length) != 0) __builtin_trap();
    return;
  }
  again->rebuildExpanded();
  if (again->expandedLength() != t.expandedLength()) __builtin_trap();
  for (int i = 0; i < t.expandedLength(); ++i)
    if (std::abs(again->expanded()[i] - t.expanded()[i]) > 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kScriptBytes) return -1;
  const std::uint8_t* file = data + kScriptBytes;
  const std::size_t fileSize = size - kScriptBytes;
  if (!wtrsHeaderWithin(file, fileSize, kMaxTableSamples)) return -1;
  writeFuzzInput(file, fileSize);
  std::string error;
  std::unique_ptr<Wavetable> table = loadWavetableFile(fuzzInputPath(), error);
  if (!table) return 0;

  WaveDisplayModel display;
  WavetableEditor editor(display);
  editor.show(table.get());
  if (!consistent(*table, display)) __builtin_trap();
  for (std::size_t c = 0; c < kCommandCount; ++c) {
    run(editor, display, data + c * kCommandBytes);
    if (!consistent(*table, display)) __builtin_trap();
  }
  checkSavedCopy(*table);
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  // One script cuts two waves, pastes them twice and aligns the phases of
  // waves 1..4; the other normalizes each wave, sets the steps and the
  // quality, and normalizes the whole table.
  const std::uint8_t edits[][kScriptBytes] = {
      {kCut, 2, 4, kPaste, 0, 0, kPaste, 5, 5, kApply + kCommandKinds * 2, 1, 5},
      {kApply + kCommandKinds * 1, 0, 0, kSteps, 20, 0, kQuality + kCommandKinds * 2, 0, 0, kApply, 3, 3},
  };
  struct Shape {
    std::uint8_t flags;
    int waves, length;
  } shapes[] = {{0, 12, 32}, {kQualitySmooth, 8, 33}, {kFlagMirrorInvert, 9, 64}, {kFlagMirror, 8, 31}};
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    const std::uint8_t* script = edits[i % std::size(edits)];
    std::vector<std::uint8_t> seed(script, script + kScriptBytes);
    const auto file = wtrsSeed(shapes[i].flags, shapes[i].waves, shapes[i].length);
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.push_back(std::move(seed));
  }
  return seeds;
}
