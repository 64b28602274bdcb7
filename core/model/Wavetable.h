#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/model/WavetableHeader.h"

// A named run of single-cycle waves (or a speech payload) in the module's own
// storage layout. Let n = waveLength:
//  - full-wave tables hold per wave a block of 2n samples: n samples of
//    band-limited levels, then the wave, rotated by 4 samples;
//  - half-wave tables hold per wave a block of n samples whose upper part
//    (from storedWaveSize on) is the first half of the wave;
//  - speech tables hold a payload of at most kSpeechDataSize bytes.
// The object owns everything it points to; copies are explicit (clone, cropped).
class Wavetable {
 public:
  WavetableHeader header{};
  unsigned length = 0;  // valid bytes of data

  explicit Wavetable(std::string path = {});
  Wavetable(const Wavetable&) = delete;
  Wavetable& operator=(const Wavetable&) = delete;
  ~Wavetable();

  // An empty path means none.
  void setPath(std::string path);
  const std::string& path() const { return path_; }
  bool hasPath() const { return !path_.empty(); }

  // Clears the 16 name bytes, then copies at most 16 bytes of the text.
  void setName(std::string_view text);
  // The name bytes as a zero-terminated text.
  const char* nameString();

  int symmetry() const { return header.flags & kSymmetryMask; }
  bool isSpeech() const { return (header.flags & kFlagSpeech) != 0; }
  Quality quality() const { return qualityOf(header.flags); }

  // Samples per wave block.
  int blockSize() const;
  // Samples per wave held in files.
  int storedWaveSize() const;
  // Bytes of data the header calls for.
  int dataSize() const;

  // Makes data large enough for dataSize(); never shrinks. 0, or 4 when out of
  // memory (the table is then left with no data). The allocation keeps one
  // spare block and 16 bytes beyond the capacity for wrap-around copies.
  int reserve();
  int capacity() const { return capacity_; }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::int16_t* samples() { return reinterpret_cast<std::int16_t*>(data_.get()); }
  const std::int16_t* samples() const { return reinterpret_cast<const std::int16_t*>(data_.get()); }
  std::int16_t* block(int wave) { return samples() + static_cast<std::size_t>(wave) * blockSize(); }
  const std::int16_t* block(int wave) const {
    return samples() + static_cast<std::size_t>(wave) * blockSize();
  }

  // Deep copy of path, name, header and the valid data; no expanded copy.
  std::unique_ptr<Wavetable> clone() const;
  // A copy that keeps only the whole blocks that fit in maxBytes.
  std::unique_ptr<Wavetable> cropped(unsigned maxBytes) const;

  // Plausible as a wavetable: not an empty slot, count and length in range.
  bool isValid() const;

  // Recomputes the CRC-32 of the valid data bytes into the header.
  std::uint32_t updateCrc();

  // Every wave at full length in natural order (none for speech tables).
  void rebuildExpanded();
  const std::int16_t* expanded() const { return expanded_.get(); }
  int expandedLength() const { return expandedLength_; }
  // Writes wave `wave` at full length, natural order, into out[0..waveLength).
  void naturalWave(int wave, std::int16_t* out) const;

  // .wtrs files; result codes in model/FileMessages.h. A file that ends
  // before its last wave still reads (the rest is silence); missingWaves, when
  // given, receives how many waves were not wholly in the file.
  int readWtrs(int* missingWaves = nullptr);
  int writeWtrs() const;

 private:
  std::string path_;
  char nameText_[17] = {};
  std::unique_ptr<std::uint8_t[]> data_;
  int capacity_ = 0;
  std::unique_ptr<std::int16_t[]> expanded_;
  int expandedLength_ = 0;
};
