// Reading and writing .wtrs files: an 88-byte header, then the waves as
// 32-bit floats in natural order (only the stored half of half-wave tables),
// or the raw speech payload.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/model/FileMessages.h"
#include "core/model/RegularFile.h"
#include "core/model/SafeFileWriter.h"
#include "core/model/SampleConversion.h"
#include "core/model/Wavetable.h"

namespace {

constexpr int kHeaderBytes = 88;
constexpr std::uint32_t kDataOffset = kHeaderBytes;

// Header offsets.
constexpr int kOffCount = 16;
constexpr int kOffLength = 20;
constexpr int kOffFlags = 24;
constexpr int kOffAux = 28;
constexpr int kOffSections = 32;
constexpr int kOffData = 40;

// Bits of the flags word.
constexpr std::uint32_t kWordBase = 0x7000;
constexpr std::uint32_t kWordSmooth = 0x4;
constexpr std::uint32_t kWordSymmetry2 = 0x10;
// Not in the format as other programs know it: ours, read back by our reader.
constexpr std::uint32_t kWordBrutal = 0x20;
constexpr std::uint32_t kWordSpeech = 0x40;
constexpr std::uint32_t kWordSymmetry3 = 0x100;

std::uint32_t getU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void putU32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

std::uint8_t flagsFromWord(std::uint32_t word) {
  std::uint8_t flags = 0;
  if (word & kWordSpeech) flags = kFlagSpeech;
  if (word & kWordSmooth) flags |= kQualitySmooth;
  if (word & kWordBrutal) flags |= kQualityBrutal;
  if (word & kWordSymmetry3) flags |= kFlagMirror;
  if (word & (kWordSymmetry3 | kWordSymmetry2)) flags |= kFlagMirrorInvert;
  return flags;
}

// The reading table run backwards. Symmetry 1 has no word: such tables are
// written as full waves.
std::uint32_t wordFromFlags(std::uint8_t flags) {
  std::uint32_t word = kWordBase;
  if (flags & kQualitySmooth) word |= kWordSmooth;
  if (flags & kQualityBrutal) word |= kWordBrutal;
  if (flags & kFlagSpeech) return word | kWordSpeech;
  switch (flags & kSymmetryMask) {
    case 2: word |= kWordSymmetry2; break;
    case 3: word |= kWordSymmetry3; break;
    default: break;
  }
  return word;
}

}  // namespace

int Wavetable::readWtrs(int* missingWaves) {
  if (missingWaves) *missingWaves = 0;
  if (!hasPath()) return kWtrsNoPath;
  OpenOutcome outcome;
  FileHandle file = openRegularFile(path_, outcome);
  if (outcome == OpenOutcome::NOT_REGULAR) return kWtrsNotRegular;
  if (!file) return kWtrsCannotOpen;
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0) return kWtrsCannotOpen;
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);

  std::uint8_t raw[kHeaderBytes];
  if (std::fread(raw, 1, kHeaderBytes, file.get()) != kHeaderBytes) return kWtrsBadFormat;
  const std::uint32_t count = getU32(raw + kOffCount);
  const std::uint32_t waveLength = getU32(raw + kOffLength);
  const std::uint32_t dataOffset = getU32(raw + kOffData);
  if (count < kMinWaveCount || count > kMaxWaveCount) return kWtrsBadFormat;
  if (waveLength < kMinWaveLength || waveLength > kMaxWaveLength) return kWtrsBadFormat;
  if (dataOffset < kDataOffset || dataOffset >= fileSize) return kWtrsBadFormat;

  header = WavetableHeader{};
  std::memcpy(header.name, raw, sizeof header.name);
  header.waveCount = static_cast<std::uint16_t>(count);
  header.waveLength = static_cast<std::uint16_t>(waveLength);
  // Other writers leave zeros here; a value that cannot be a section count is ignored.
  const std::uint32_t sections = getU32(raw + kOffSections);
  header.sections = sections <= 0xFF ? static_cast<std::uint8_t>(sections) : 0;
  header.flags = flagsFromWord(getU32(raw + kOffFlags));
  float aux;
  std::memcpy(&aux, raw + kOffAux, 4);
  // The note is a float in the file: truncated toward zero, low 16 bits kept.
  header.auxValue = low16OfTruncated(aux);
  header.crc = 0;

  if (reserve() != kWtrsOk) return kWtrsNoMemory;
  if (std::fseek(file.get(), static_cast<long>(dataOffset), SEEK_SET) != 0) return kWtrsBadFormat;

  if (isSpeech()) {
    std::memset(data_.get(), 0, kSpeechDataSize);
    length = static_cast<unsigned>(std::fread(data_.get(), 1, kSpeechDataSize, file.get()));
    return kWtrsOk;
  }

  // Whatever the file does not hold reads as silence.
  std::memset(data_.get(), 0, static_cast<std::size_t>(dataSize()));
  const int stored = storedWaveSize();
  float floats[kMaxWaveLength];
  int whole = 0;
  for (bool more = true; whole < header.waveCount && more;) {
    const std::size_t got = std::fread(floats, sizeof(float), static_cast<std::size_t>(stored), file.get());
    more = got == static_cast<std::size_t>(stored);
    std::int16_t* wave = block(whole) + stored;
    for (std::size_t k = 0; k < got; ++k) wave[k] = fileFloatToSample(floats[k]);
    if (more) ++whole;
  }
  length = static_cast<unsigned>(dataSize());
  // The table stays usable, but a user should hear of the silence before
  // taking it for the file's content.
  if (missingWaves) *missingWaves = header.waveCount - whole;
  return kWtrsOk;
}

int Wavetable::writeWtrs() const {
  if (!hasPath()) return kWtrsNoPath;
  const bool speech = isSpeech();
  const int n = header.waveLength;
  const int sym = symmetry();
  // A mirrored (not negated) half-wave table has no flags word of its own:
  // it is written as the full waves it stands for.
  const bool asFullWaves = !speech && sym == 1;
  if (!speech && (!data_ || capacity_ < dataSize())) return kWtrsWriteFailed;

  SafeFileWriter out(path_);
  if (!out.isOpen()) return kWtrsCannotOpen;

  std::uint8_t raw[kHeaderBytes] = {};
  std::memcpy(raw, header.name, sizeof header.name);
  putU32(raw + kOffCount, header.waveCount);
  putU32(raw + kOffLength, header.waveLength);
  const std::uint8_t fileFlags = asFullWaves ? header.flags & ~kSymmetryMask : header.flags;
  putU32(raw + kOffFlags, wordFromFlags(fileFlags));
  const float aux = static_cast<float>(header.auxValue);
  std::memcpy(raw + kOffAux, &aux, 4);
  putU32(raw + kOffSections, header.sections);
  putU32(raw + kOffData, kDataOffset);
  out.write(raw, sizeof raw);

  if (speech) {
    out.write(data_.get(), data_ ? std::min<std::size_t>(length, static_cast<std::size_t>(capacity_)) : 0);
  } else {
    const int stored = (sym == 0 || asFullWaves) ? n : storedWaveSize();
    std::int16_t wave[kMaxWaveLength];
    float floats[kMaxWaveLength];
    for (int i = 0; i < header.waveCount; ++i) {
      if (stored == n) {
        naturalWave(i, wave);
      } else {
        std::copy_n(block(i) + stored, stored, wave);
      }
      for (int k = 0; k < stored; ++k) floats[k] = sampleToFileFloat(wave[k]);
      out.write(floats, sizeof(float) * static_cast<std::size_t>(stored));
    }
  }
  return out.commit() ? kWtrsOk : kWtrsWriteFailed;
}
