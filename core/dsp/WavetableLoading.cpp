#include "core/dsp/WavetableLoading.h"

#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"

std::unique_ptr<Wavetable> loadWavetableFile(const std::string& path, std::string& error, int* missingWaves) {
  auto table = std::make_unique<Wavetable>(path);
  const int code = table->readWtrs(missingWaves);
  if (code != kWtrsOk) {
    const char* message = wavetableErrorMessage(code);
    error = message ? message : "Cannot read the file !";
    return nullptr;
  }
  // The file holds full waves in natural order and no levels; the editor
  // builds the levels and rotates every block into its stored order.
  prepareLevels(*table);
  return table;
}
