#include "core/model/Wavetable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/model/FileMessages.h"
#include "core/model/Crc32.h"

namespace {
// Full waves sit in their block rotated by this many samples.
constexpr int kWaveRotation = 4;
}  // namespace

Wavetable::Wavetable(std::string path) : path_(std::move(path)) {}

Wavetable::~Wavetable() = default;

void Wavetable::setPath(std::string path) { path_ = std::move(path); }

void Wavetable::setName(std::string_view text) {
  std::memset(header.name, 0, sizeof header.name);
  std::memcpy(header.name, text.data(), std::min(text.size(), sizeof header.name));
}

const char* Wavetable::nameString() {
  std::memcpy(nameText_, header.name, sizeof header.name);
  nameText_[16] = 0;
  return nameText_;
}

int Wavetable::blockSize() const {
  const int n = header.waveLength;
  return symmetry() != 0 ? n : 2 * n;
}

int Wavetable::storedWaveSize() const {
  const int n = header.waveLength;
  return symmetry() != 0 ? n / 2 : n;
}

int Wavetable::dataSize() const {
  if (isSpeech()) return kSpeechDataSize;
  return header.waveCount * blockSize() * 2;
}

int Wavetable::reserve() {
  const int required = dataSize();
  if (capacity_ >= required && data_) return kWtrsOk;
  const std::size_t allocation = static_cast<std::size_t>(required) + 2 * blockSize() + 16;
  // Zero-filled, so that nothing downstream ever sees uninitialised memory.
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[allocation]());
  if (!grown) {
    data_.reset();
    length = 0;
    capacity_ = 0;
    return kWtrsNoMemory;
  }
  if (data_) std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(capacity_));
  data_ = std::move(grown);
  capacity_ = required;
  return kWtrsOk;
}

std::unique_ptr<Wavetable> Wavetable::clone() const {
  return cropped(length);
}

std::unique_ptr<Wavetable> Wavetable::cropped(unsigned maxBytes) const {
  auto copy = std::make_unique<Wavetable>(path_);
  std::memcpy(copy->nameText_, nameText_, sizeof nameText_);
  copy->header = header;
  unsigned keep = length;
  if (maxBytes < length) {
    const unsigned blockBytes = 2u * static_cast<unsigned>(blockSize());
    copy->header.waveCount = static_cast<std::uint16_t>(blockBytes ? maxBytes / blockBytes : 0);
    keep = copy->header.waveCount * blockBytes;
  }
  if (copy->reserve() != kWtrsOk) return copy;
  // A speech payload or a table read short may hold fewer bytes than its
  // header calls for; never copy more than the source has.
  keep = std::min({keep, length, static_cast<unsigned>(copy->capacity_)});
  if (keep > 0) std::memcpy(copy->data_.get(), data_.get(), keep);
  copy->length = keep;
  return copy;
}

bool Wavetable::isValid() const {
  return header.name[0] != 0xFF && header.waveCount >= kMinWaveCount &&
         header.waveCount <= kMaxWaveCount && header.waveLength >= kMinWaveLength &&
         header.waveLength <= kMaxWaveLength;
}

std::uint32_t Wavetable::updateCrc() {
  header.crc = 0;
  header.crc = crc32Update(0, data_.get(), data_ ? length : 0);
  return header.crc;
}

void Wavetable::naturalWave(int wave, std::int16_t* out) const {
  const int n = header.waveLength;
  const std::int16_t* b = block(wave);
  const int sym = symmetry();
  if (sym == 0) {
    // Undo the rotation: natural sample k sits at (k + 4) mod n.
    const std::int16_t* w = b + n;
    const int r = kWaveRotation % n;
    std::copy(w + r, w + n, out);
    std::copy(w, w + r, out + (n - r));
    return;
  }
  const int half = storedWaveSize();
  const std::int16_t* h = b + half;
  const bool invert = (sym & kFlagMirrorInvert) != 0;
  std::copy(h, h + half, out);
  // An odd wave length leaves one sample between the two halves: the middle
  // of the wave, which is the last stored sample for a mirror and zero for
  // an inverted mirror (its two neighbours cancel).
  int k = half;
  if (n - 2 * half == 1) out[k++] = invert ? 0 : (half > 0 ? h[half - 1] : 0);
  for (int i = half - 1; i >= 0; --i) {
    // -(-32768) does not fit; the nearest value keeps the wave's shape.
    const int v = invert ? std::min(-h[i], 32767) : h[i];
    out[k++] = static_cast<std::int16_t>(v);
  }
}

void Wavetable::rebuildExpanded() {
  expanded_.reset();
  expandedLength_ = 0;
  if (isSpeech() || !data_) return;
  const int n = header.waveLength;
  const int count = header.waveCount;
  // Never read beyond what the buffer holds, whatever the header says.
  if (static_cast<long>(count) * blockSize() * 2 > capacity_ || n == 0) return;
  const std::size_t total = static_cast<std::size_t>(count) * n;
  expanded_.reset(new (std::nothrow) std::int16_t[total]);
  if (!expanded_) return;
  expandedLength_ = static_cast<int>(total);
  for (int i = 0; i < count; ++i) naturalWave(i, expanded_.get() + static_cast<std::size_t>(i) * n);
}
