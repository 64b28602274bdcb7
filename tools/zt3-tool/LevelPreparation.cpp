#include "tools/zt3-tool/LevelPreparation.h"

#include "model/Wavetable.h"

void prepareLevelsForSending(Wavetable& table) {
  // The levels area is sent as the table holds it until the level builder
  // of the wavetable operations is part of the build.
  (void)table;
}
