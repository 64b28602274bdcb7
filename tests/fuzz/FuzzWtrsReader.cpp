// Hostile .wtrs files: the reader, and everything done with a table it accepts.
#include <fstream>
#include <iterator>

#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  for (const std::uint8_t flags : kinds) {
    Wavetable t(fuzzInputPath());
    t.setName("seed");
    t.header.waveCount = 8;
    t.header.waveLength = 32;
    t.header.flags = flags;
    t.reserve();
    t.length = static_cast<unsigned>(t.dataSize());
    for (unsigned i = 0; i < t.length; ++i) t.data()[i] = static_cast<std::uint8_t>(i * 13);
    t.writeWtrs();
    std::ifstream in(fuzzInputPath(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}
