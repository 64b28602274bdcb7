// Reading and writing WAV files (RIFF, little-endian). The reader takes
// integer PCM of 8 to 32 bits (in containers of 1 to 4 bytes) and 32-bit
// float, also in the extensible format chunk, and skips unknown chunks; the
// writer produces the plain 44-byte header followed by the frames, with a
// `clm ` chunk before the data when asked for one.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/FileMessages.h"
#include "core/model/RegularFile.h"
#include "core/model/Sample.h"
#include "core/model/SafeFileWriter.h"

namespace {

constexpr int kTagPcm = 1;
constexpr int kTagFloat = 3;
constexpr std::size_t kIoBlockBytes = 1 << 16;

std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t getU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void putU16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
void putU32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// The top 16 bits of a little-endian integer of `width` bytes; 8-bit data is
// unsigned around 128.
std::int16_t topBits(const std::uint8_t* p, int width) {
  std::uint32_t v = 0;
  for (int b = 0; b < width; ++b) v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
  if (width == 1) v -= 128;
  const auto aligned = static_cast<std::int32_t>(v << (8 * (4 - width)));
  return static_cast<std::int16_t>(aligned >> 16);
}

// The fields of the format chunk the reader goes by.
constexpr std::size_t kFmtBytes = 16;
constexpr std::size_t kExtensibleFmtBytes = 40;
constexpr int kTagExtensible = 0xFFFE;
// The 14 bytes that follow the format tag in every sub-format GUID of the
// standard formats (xxxx0000-0000-0010-8000-00AA00389B71, as stored).
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct WaveLayout {
  bool valid = false;
  bool isFloat = false;
  int channels = 0;
  int width = 0;  // bytes a value takes in a frame
  int sampleRate = 0;
};

// How the frames are laid out. Values narrower than their container (12 bits
// in 16, 20 in 24) sit in its top bits, so the container, given by the
// block alignment, is what is read; the top 16 bits then hold the sound.
WaveLayout waveLayout(const std::uint8_t* fmt, std::size_t size) {
  WaveLayout layout;
  int tag = getU16(fmt);
  layout.channels = getU16(fmt + 2);
  const std::uint32_t rate = getU32(fmt + 4);
  const int blockAlign = getU16(fmt + 12);
  const int bits = getU16(fmt + 14);
  if (tag == kTagExtensible) {
    // Recorders write 24-bit and multichannel files this way; the sub-format
    // names the real coding, and only plain integers and floats are read.
    if (size < kExtensibleFmtBytes || getU16(fmt + 16) < kExtensibleFmtBytes - 18) return layout;
    if (std::memcmp(fmt + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) return layout;
    const int validBits = getU16(fmt + 18);
    if (validBits > bits) return layout;
    tag = getU16(fmt + 24);
  }
  // A rate of 0 cannot be played, and one past the signed range is a damaged header.
  if (layout.channels == 0 || rate == 0 || rate > static_cast<std::uint32_t>(INT32_MAX)) return layout;
  if (bits < 8) return layout;
  layout.sampleRate = static_cast<int>(rate);
  layout.width = (bits + 7) / 8;
  // Some writers leave the alignment at 0; the bits then tell the width.
  if (blockAlign != 0) {
    if (blockAlign % layout.channels != 0 || blockAlign / layout.channels < layout.width) return layout;
    layout.width = blockAlign / layout.channels;
  }
  if (tag == kTagPcm) {
    layout.valid = layout.width <= 4;
  } else if (tag == kTagFloat) {
    layout.isFloat = true;
    layout.valid = bits == 32 && layout.width == 4;
  }
  return layout;
}

}  // namespace

std::uint32_t Sample::findChunk(std::FILE* file, const char* identifier, std::uint64_t limit) {
  std::uint64_t total = 0;
  std::uint8_t head[8];
  while (std::fread(head, 1, 8, file) == 8) {
    const std::uint32_t size = getU32(head + 4);
    if (std::memcmp(head, identifier, 4) == 0) return size;
    const std::uint64_t skip = static_cast<std::uint64_t>(size) + (size & 1);
    if (std::fseek(file, static_cast<long>(skip), SEEK_CUR) != 0) return 0;
    total += skip + 8;
    if (limit != 0 && total >= limit) return 0;
  }
  return 0;
}

namespace {

// The body of the `clm ` chunk, searched from the current position, cut to
// Sample::kMaxClmTextBytes; empty when there is none.
std::string clmChunkText(std::FILE* file, std::uint32_t riffSize) {
  const std::uint32_t size = Sample::findChunk(file, "clm ", riffSize);
  std::string text(std::min<std::size_t>(size, Sample::kMaxClmTextBytes), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  return text;
}

}  // namespace

int Sample::readWav(std::string* clmText) {
  if (clmText) clmText->clear();
  OpenOutcome outcome;
  FileHandle file = openRegularFile(path_, outcome);
  if (outcome == OpenOutcome::NOT_REGULAR) return kWavNotRegular;
  if (!file) return kWavCannotOpen;
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0) return kWavCannotOpen;
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);

  const std::uint32_t riffSize = findChunk(file.get(), "RIFF");
  if (riffSize == 0) return kWavBadFormat;
  char form[4];
  if (std::fread(form, 1, 4, file.get()) != 4 || std::memcmp(form, "WAVE", 4) != 0) return kWavBadFormat;
  const long afterForm = std::ftell(file.get());

  const std::uint32_t fmtSize = findChunk(file.get(), "fmt ", riffSize);
  if (fmtSize < kFmtBytes) return kWavBadFormat;
  release();
  std::uint8_t fmt[kExtensibleFmtBytes] = {};
  const std::size_t fmtRead = std::min<std::size_t>(fmtSize, sizeof fmt);
  if (std::fread(fmt, 1, fmtRead, file.get()) != fmtRead) return kWavBadFormat;
  const WaveLayout layout = waveLayout(fmt, fmtRead);
  if (!layout.valid) return kWavBadFormat;
  const int channels = layout.channels;
  const int width = layout.width;

  if (clmText) {
    if (std::fseek(file.get(), afterForm, SEEK_SET) != 0) return kWavBadFormat;
    *clmText = clmChunkText(file.get(), riffSize);
  }
  if (std::fseek(file.get(), afterForm, SEEK_SET) != 0) return kWavBadFormat;
  std::uint64_t dataBytes = findChunk(file.get(), "data", riffSize);
  if (dataBytes == 0) return kWavBadFormat;
  format = layout.isFloat ? kFormatFloat : kFormatInt16;
  // A data chunk that claims more than the file holds yields the frames present.
  const long bodyStart = std::ftell(file.get());
  if (bodyStart < 0) return kWavBadFormat;
  dataBytes = std::min<std::uint64_t>(dataBytes, fileSize - std::min<std::uint64_t>(fileSize, bodyStart));

  const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(width);
  // Channels without one whole frame is no sound; loading it empty would look like success.
  if (dataBytes < frameBytes) return kWavBadFormat;
  if (dataBytes / frameBytes > static_cast<std::uint64_t>(INT32_MAX)) return kWavNoMemory;
  channelCount = channels;
  sampleRate = layout.sampleRate;
  length = static_cast<int>(dataBytes / frameBytes);
  capacity_ = 0;
  if (allocate() != kWavOk) {
    release();
    return kWavNoMemory;
  }

  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(std::max<std::size_t>(1, kIoBlockBytes / frameBytes) * frameBytes);
  } catch (const std::bad_alloc&) {
    release();
    return kWavNoMemory;
  }
  const std::size_t framesPerBlock = buffer.size() / frameBytes;
  for (std::size_t done = 0; done < static_cast<std::size_t>(length);) {
    const std::size_t want = std::min(framesPerBlock, static_cast<std::size_t>(length) - done);
    const std::size_t got = std::fread(buffer.data(), frameBytes, want, file.get());
    for (std::size_t f = 0; f < got; ++f) {
      const std::uint8_t* frame = buffer.data() + f * frameBytes;
      for (int c = 0; c < channels; ++c) {
        const std::uint8_t* value = frame + static_cast<std::size_t>(c) * width;
        if (format == kFormatFloat) {
          std::memcpy(channelFloat(c) + done + f, value, 4);
        } else {
          channel16(c)[done + f] = topBits(value, width);
        }
      }
    }
    if (got < want) break;  // the file shrank under us: the rest stays silent
    done += got;
  }
  return kWavOk;
}

int Sample::writeWav(std::string_view clmText) const {
  SafeFileWriter out(path_);
  if (!out.isOpen()) return kWavCannotOpen;

  const int size = bytesPerValue(format);
  const int tag = format == kFormatInt16 ? kTagPcm : format == kFormatFloat ? kTagFloat : 0;
  const int channels = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(channelCount), channels_.size()));
  const int frames = std::min(length, capacity_);
  const auto blockAlign = static_cast<std::uint16_t>(channelCount * size);
  const std::uint32_t dataSize = static_cast<std::uint32_t>(channels) * static_cast<std::uint32_t>(frames) *
                                 static_cast<std::uint32_t>(size);
  // A chunk of odd size is followed by a pad byte that its size does not count.
  const auto clmSize = static_cast<std::uint32_t>(clmText.size());
  const std::uint32_t clmBytes = clmText.empty() ? 0 : 8 + clmSize + (clmSize & 1);

  std::uint8_t head[44] = {};
  std::memcpy(head, "RIFF", 4);
  putU32(head + 4, dataSize + 36 + clmBytes);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  putU32(head + 16, 16);
  putU16(head + 20, static_cast<std::uint16_t>(tag));
  putU16(head + 22, static_cast<std::uint16_t>(channelCount));
  putU32(head + 24, static_cast<std::uint32_t>(sampleRate));
  putU32(head + 28, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  putU16(head + 32, blockAlign);
  putU16(head + 34, static_cast<std::uint16_t>(size * 8));
  std::memcpy(head + 36, "data", 4);
  putU32(head + 40, dataSize);
  out.write(head, 36);
  if (clmBytes != 0) {
    std::uint8_t chunkHead[8];
    std::memcpy(chunkHead, "clm ", 4);
    putU32(chunkHead + 4, clmSize);
    out.write(chunkHead, sizeof chunkHead);
    out.write(clmText.data(), clmText.size());
    if (clmSize & 1) out.write("", 1);
  }
  out.write(head + 36, 8);

  if (size > 0 && channels > 0) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(size);
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(1, kIoBlockBytes / frameBytes) * frameBytes);
    const std::size_t framesPerBlock = buffer.size() / frameBytes;
    for (std::size_t done = 0; done < static_cast<std::size_t>(frames); done += framesPerBlock) {
      const std::size_t count = std::min(framesPerBlock, static_cast<std::size_t>(frames) - done);
      for (std::size_t f = 0; f < count; ++f) {
        for (int c = 0; c < channels; ++c) {
          const std::uint8_t* source = channels_[static_cast<std::size_t>(c)].get() + (done + f) * size;
          std::memcpy(buffer.data() + f * frameBytes + static_cast<std::size_t>(c) * size, source, size);
        }
      }
      out.write(buffer.data(), count * frameBytes);
    }
  }
  return out.commit() ? kWavOk : kWavWriteFailed;
}
