// Hostile .wtrs files: the reader, and everything done with a table it accepts.
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/SeedFiles.h"
#include "tests/fuzz/WtrsSizeCap.h"

namespace {
// Room for full-wave and half-wave tables larger than one user slot, so that
// the crop below still cuts both kinds.
constexpr std::uint64_t kMaxTableSamples = 2 * kUserSlotBytes / sizeof(std::int16_t) + 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!wtrsHeaderWithin(data, size, kMaxTableSamples)) return -1;
  writeFuzzInput(data, size);
  Wavetable table(fuzzInputPath());
  if (table.readWtrs() != kWtrsOk) return 0;
  table.rebuildExpanded();
  table.updateCrc();
  table.nameString();
  auto copy = table.cropped(kUserSlotBytes);
  copy->rebuildExpanded();
  // Saving what was read must work, over the very file it came from.
  if (copy->writeWtrs() != kWtrsOk) __builtin_trap();
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  const std::uint8_t kinds[] = {0, kQualitySmooth, kFlagMirrorInvert, kFlagMirror | kFlagMirrorInvert, kFlagSpeech};
  for (const std::uint8_t flags : kinds) seeds.push_back(wtrsSeed(flags, 8, 32));
  return seeds;
}
