#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A recorded sound: one buffer per channel of 16-bit integers (format 1) or
// 32-bit floats (format 2). Integer files of every width are kept as their
// top 16 bits; floats are kept as they are.
class Sample {
 public:
  static constexpr int kFormatNone = 0;
  static constexpr int kFormatInt16 = 1;
  static constexpr int kFormatFloat = 2;

  int format = kFormatNone;
  int length = 0;        // frames in use
  int channelCount = 0;  // number of channel buffers
  int sampleRate = 44100;
  int baseFrequency = 261;  // the pitch at which the preview plays the sample at its own speed

  explicit Sample(std::string path = {});
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;
  ~Sample();

  // An empty path means none.
  void setPath(std::string path);
  const std::string& path() const { return path_; }

  // WAV files; result codes in model/FileMessages.h. Wavetables of other
  // synthesizers name their frame size in a `clm ` chunk: readWav puts the
  // first kMaxClmTextBytes bytes of its body into clmText when given (empty
  // when the file has none), and writeWav writes a non-empty clmText as that
  // chunk between the format and the data.
  static constexpr std::size_t kMaxClmTextBytes = 256;
  int readWav(std::string* clmText = nullptr);
  int writeWav(std::string_view clmText = {}) const;

  // Makes every channel buffer hold `length` values of `format`: 0, 2 for
  // format none, 3 when out of memory.
  int allocate();
  int capacity() const { return capacity_; }
  // Channel 0 becomes the average of all channels.
  void mixToMono();
  // A float sample becomes a 16-bit one, in place: 1.0 is full scale
  // (32768), values are rounded to the nearest step and saturated, and what
  // is no number becomes 0. Other formats are left as they are.
  void convertToInt16();
  // Channel order reversed: for a stereo sample the right channel becomes channel 0.
  void reverseChannels();
  // What is kept of a file with several channels.
  enum class ChannelChoice { MONO_MIX, LEFT, RIGHT };
  // The chosen channel, or the mix of all, becomes the one channel, as
  // 16-bit values: the form in which the editor shows, edits, plays, converts
  // and exports a recording, so that what is written back is what was heard.
  void keepOneChannel(ChannelChoice choice);
  // Frees the buffers; length, capacity and channelCount become 0.
  void release();
  // A deep copy of the path, the settings and the frames in use; null when
  // it cannot be allocated.
  std::unique_ptr<Sample> clone() const;

  void* channel(int c) { return channels_[static_cast<std::size_t>(c)].get(); }
  std::int16_t* channel16(int c) { return reinterpret_cast<std::int16_t*>(channel(c)); }
  const std::int16_t* channel16(int c) const {
    return reinterpret_cast<const std::int16_t*>(channels_[static_cast<std::size_t>(c)].get());
  }
  float* channelFloat(int c) { return reinterpret_cast<float*>(channel(c)); }
  const float* channelFloat(int c) const {
    return reinterpret_cast<const float*>(channels_[static_cast<std::size_t>(c)].get());
  }

  // From the current file position, looks for the RIFF chunk `identifier`
  // (four characters). Returns its size with the file at the start of its
  // body, or 0 when the end of the file, or `limit` bytes of skipped chunks
  // (when limit is not 0), is reached first.
  // Bytes of one value of a format; 0 for none.
  static int bytesPerValue(int format);

  static std::uint32_t findChunk(std::FILE* file, const char* identifier, std::uint64_t limit = 0);

 private:
  std::string path_;
  std::vector<std::unique_ptr<std::uint8_t[]>> channels_;
  int capacity_ = 0;
};
