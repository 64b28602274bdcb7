#include "core/voice/SamplePlayer.h"

#include <algorithm>
#include <cmath>

#include "core/voice/NotePitch.h"
#include "core/dsp/DspTables.h"
#include "core/model/Sample.h"

namespace {

// Channel 0 as 16-bit values. Samples held as floats are converted value by
// value (full scale 1.0), and positions outside the sample read silence: the
// filter reaches up to seven samples past the region's last one.
struct ChannelReader {
  const std::int16_t* ints;
  const float* floats;
  std::int64_t length;

  explicit ChannelReader(const Sample& s)
      : ints(s.format == Sample::kFormatInt16 ? s.channel16(0) : nullptr),
        floats(s.format == Sample::kFormatFloat ? s.channelFloat(0) : nullptr),
        length(s.channelCount > 0 ? s.length : 0) {}

  int at(std::int64_t i) const {
    if (i < 0 || i >= length) return 0;
    if (ints) return ints[i];
    if (floats) return static_cast<int>(std::clamp(floats[i] * 32768.0f, -32768.0f, 32767.0f));
    return 0;
  }
};

}  // namespace

void SamplePlayer::start(const Sample& sample, int note) {
  const float f = noteFrequency(note);
  position_ = 0;
  step_ = static_cast<std::int32_t>(f / static_cast<float>(sample.baseFrequency) * 256.0f);
}

void SamplePlayer::setRegion(float a, float b, int sampleLength) {
  const int c = sampleLength;
  if ((a < 0 && b < 0) || c <= 0) {
    start_ = end_ = length_ = 0;
    direction_ = 1;
    return;
  }
  const auto place = [c](float x) -> FixedPos {
    return x < 0 ? 0 : static_cast<FixedPos>(std::clamp(x, 0.0f, static_cast<float>(c - 1)) * 256.0f);
  };
  start_ = place(a);
  end_ = place(b);
  // A whole number of samples, rounded towards minus infinity: markers less
  // than a sample apart give nothing forwards and one sample backwards.
  const FixedPos d = (end_ - start_) & ~(kFixedPosOne - 1);
  direction_ = d >= 0 ? 1 : -1;
  length_ = d >= 0 ? d : -d;
}

int SamplePlayer::render(const Sample& sample, std::int16_t* out, int frames) {
  if (length_ == 0 || step_ <= 0) return 0;
  const ChannelReader s(sample);
  const std::int64_t base = (start_ + kFixedPosOne - 1) >> kFixedPosFractionBits;
  const FixedPos startPhase = start_ & (kFixedPosOne - 1);
  FixedPos u = startPhase + position_;
  int count = frames;
  if (!loop_) count = static_cast<int>(std::clamp<FixedPos>((length_ - u) / step_, 0, frames));
  for (int i = 0; i < count; ++i) {
    const FixedPos v = u * direction_;
    const int row = fixedPosPhase(v);
    const std::int64_t index = base + fixedPosIndex(v);
    const std::int16_t* taps = kPolyphaseTable[row];
    int sum = 0;
    if (index >= 0 && index + kPolyphaseTaps <= s.length && s.ints) {
      for (int j = 0; j < kPolyphaseTaps; ++j) sum += (taps[j] * s.ints[index + j]) >> kPolyphaseShift;
    } else {
      for (int j = 0; j < kPolyphaseTaps; ++j) sum += (taps[j] * s.at(index + j)) >> kPolyphaseShift;
    }
    out[i] = static_cast<std::int16_t>(sum >> 3);
    u = (u + step_) % length_;
  }
  position_ = u - startPhase;
  return count;
}
