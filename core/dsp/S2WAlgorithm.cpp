#include "core/dsp/S2WAlgorithm.h"

#include <algorithm>

#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "core/model/Wavetable.h"

bool S2WAlgorithm::convertible(const Sample& sample, const S2WParams& params) {
  const int n = params.waveLength;
  const bool lengthOk = isPowerOfTwoWaveLength(n);
  return params.stop - params.start >= 1 && params.start >= 0 &&
         params.stop <= std::min(sample.length, sample.capacity()) && sample.format == Sample::kFormatInt16 &&
         sample.channelCount >= 1 && lengthOk && params.sampleRate > 0;
}

bool S2WAlgorithm::carryOn(const S2WParams& params, std::int64_t done, std::int64_t total) {
  return !params.progress || params.progress(done, total);
}

std::unique_ptr<Wavetable> S2WAlgorithm::startTable(const S2WParams& params) {
  auto table = std::make_unique<Wavetable>();
  // The header holds at most 16 bits of count, and no table holds more waves
  // than this; a larger request would make room for fewer waves than written.
  table->header.waveCount = static_cast<std::uint16_t>(std::clamp(params.count, 0, kMaxWaveCount));
  table->header.waveLength = static_cast<std::uint16_t>(params.waveLength);
  if (table->reserve() != kWtrsOk) return nullptr;
  return table;
}

int S2WAlgorithm::waveRoom(const Wavetable& table) { return table.header.waveCount; }

std::int16_t* S2WAlgorithm::waveOf(Wavetable& table, int index) {
  // Without flags a block holds the levels area, then the wave.
  return table.block(index) + table.header.waveLength;
}

void S2WAlgorithm::finishTable(Wavetable& table, int waves) {
  table.header.flags = kQualitySmooth;
  table.header.waveCount = static_cast<std::uint16_t>(waves);
  table.length = static_cast<unsigned>(table.dataSize());
  table.updateCrc();
  prepareLevels(table);
}
