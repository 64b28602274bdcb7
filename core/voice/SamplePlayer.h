#pragma once
#include <cstdint>

#include "core/dsp/Interpolation.h"

class Sample;

// Plays a region of a sample's first channel at the pitch of a note, forwards
// or backwards, once or in a loop, through the 8-tap polyphase filter at one
// eighth of full scale. Audio thread only.
class SamplePlayer {
 public:
  // Starts from the region's beginning; note 60 plays the sample at its own
  // speed when its base frequency is 261 Hz.
  void start(const Sample& sample, int note);
  // The region from sample position a to b (negative: not placed) of a
  // sample of `sampleLength` frames, set again at every buffer so that
  // moving the markers acts at once. b before a plays backwards from a.
  void setRegion(float a, float b, int sampleLength);
  void setLoop(bool loop) { loop_ = loop; }
  // Renders up to `frames` frames of `sample`; fewer when the region ends
  // (never when looping), none when the region is empty.
  int render(const Sample& sample, std::int16_t* out, int frames);
  // The sample index playing now.
  std::int64_t position() const { return (position_ * direction_ + start_) >> kFixedPosFractionBits; }

 private:
  FixedPos start_ = 0;
  FixedPos end_ = 0;
  FixedPos length_ = 0;  // a whole number of samples
  int direction_ = 1;
  bool loop_ = false;
  FixedPos position_ = 0;  // relative to the start, in the direction of play
  std::int32_t step_ = 0;  // per output frame
};
