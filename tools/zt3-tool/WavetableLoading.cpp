#include "tools/zt3-tool/WavetableLoading.h"

#include <algorithm>

#include "model/FileMessages.h"
#include "model/Wavetable.h"

std::unique_ptr<Wavetable> loadWavetableFile(const std::string& path, std::string& error) {
  auto table = std::make_unique<Wavetable>(path);
  const int code = table->readWtrs();
  if (code != kWtrsOk) {
    const char* message = wavetableErrorMessage(code);
    error = message ? message : "Cannot read the file !";
    return nullptr;
  }
  // The file holds full waves in natural order; in memory they sit rotated
  // by 4 samples behind their levels area.
  if (!table->isSpeech() && table->symmetry() == 0) {
    const int n = table->header.waveLength;
    for (int i = 0; i < table->header.waveCount; ++i) {
      std::int16_t* wave = table->block(i) + n;
      std::rotate(wave, wave + n - 4, wave + n);
    }
  }
  return table;
}
