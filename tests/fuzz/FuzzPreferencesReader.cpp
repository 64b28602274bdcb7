// Hostile preferences files: the pair reader and what the store keeps.
#include <filesystem>

#include "core/shell/Preferences.h"
#include "tests/fuzz/FuzzTarget.h"

// Reads pairs from the scratch file until the reader reports no more, and traps on an empty key or
// value or on one longer than its limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFuzzInput(data, size);
  std::FILE* file = std::fopen(fuzzInputPath().c_str(), "rb");
  if (!file) return 0;
  std::string key, value;
  while (Preferences::readPair(file, key, value)) {
    if (key.size() > 64 || value.size() > Preferences::kNameRoom || key.empty() || value.empty()) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  // Comment, blank and section lines stand before the two quoted pairs.
  const std::string text =
      "; Wave editor preferences\r\n;x\r\n\r\n[Global]\r\nAudioOut = \"system\"\r\nKeyboard = \"None\"\r\n";
  return {std::vector<std::uint8_t>(text.begin(), text.end())};
}
