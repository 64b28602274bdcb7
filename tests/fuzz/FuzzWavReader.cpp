// Hostile WAV files: the reader, the channel operations and writing back.
#include <cstring>

#include "core/model/FileMessages.h"
#include "core/model/Sample.h"
#include "tests/fuzz/FuzzTarget.h"

// A refused file is a normal outcome, but once one is accepted, failing to write the converted
// sample counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFuzzInput(data, size);
  Sample sample(fuzzInputPath());
  if (sample.readWav() != kWavOk) return 0;
  sample.reverseChannels();
  sample.mixToMono();
  if (sample.writeWav() != kWavOk) __builtin_trap();
  return 0;
}

namespace {
void put(std::vector<std::uint8_t>& v, const char* text) { v.insert(v.end(), text, text + std::strlen(text)); }
// Little-endian on any host: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

std::vector<std::uint8_t> wav(int tag, int channels, int bits, bool listFirst) {
  std::vector<std::uint8_t> body;
  put(body, "WAVE");
  if (listFirst) {
    put(body, "LIST");
    put32(body, 3);
    put(body, "abc");
    // RIFF pads odd-sized chunks to an even length without counting the pad: the size says 3, yet
    // a reader must skip 4 bytes to reach "fmt ".
    body.push_back(0);
  }
  const int align = channels * bits / 8;
  put(body, "fmt ");
  put32(body, 16);
  put16(body, static_cast<unsigned>(tag));
  put16(body, static_cast<unsigned>(channels));
  put32(body, 44100);
  put32(body, static_cast<std::uint32_t>(44100 * align));
  put16(body, static_cast<unsigned>(align));
  put16(body, static_cast<unsigned>(bits));
  put(body, "data");
  // Six frames, so the size is even for any align and needs no pad byte: 24-bit mono gives 3 * 6 =
  // 18.
  put32(body, static_cast<std::uint32_t>(align * 6));
  for (int i = 0; i < align * 6; ++i) body.push_back(static_cast<std::uint8_t>(i * 37));
  std::vector<std::uint8_t> file;
  put(file, "RIFF");
  // Counts "WAVE" and the chunks but not the 8 bytes before them, so body has to be complete
  // first.
  put32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}
}  // namespace

std::vector<std::vector<std::uint8_t>> fuzzSeeds() {
  // Tag 1 is integer PCM, tag 3 IEEE float.
  return {wav(1, 1, 8, false), wav(1, 2, 16, true), wav(1, 1, 24, false), wav(1, 3, 32, false), wav(3, 2, 32, true)};
}
