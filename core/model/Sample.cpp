/*
 * Holds a sound in memory as one raw byte buffer per channel, whose values are read as 16-bit
 * integers or floats according to format. allocate sizes the buffers from the public fields
 * format, length and channelCount, so these must be set first. capacity_ counts the frames that
 * really exist, and the methods that walk frames stop at the smaller of it and length. Reducing a
 * recording to one channel mixes or reverses, then converts, then drops the other buffers.
 */
#include "core/model/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/model/FileMessages.h"

int Sample::bytesPerValue(int format) {
  switch (format) {
    case kFormatInt16: return 2;
    case kFormatFloat: return 4;
    default: return 0;
  }
}

Sample::Sample(std::string path) : path_(std::move(path)) {}

Sample::~Sample() = default;

void Sample::setPath(std::string path) { path_ = std::move(path); }

int Sample::allocate() {
  if (channels_.empty() && channelCount > 0) {
    try {
      channels_.resize(static_cast<std::size_t>(channelCount));
    } catch (const std::bad_alloc&) {
      return kWavNoMemory;
    }
  }
  if (capacity_ >= length) return kWavOk;
  const int size = bytesPerValue(format);
  if (size == 0) return kWavBadFormat;
  const std::size_t newBytes = static_cast<std::size_t>(length) * static_cast<std::size_t>(size);
  const std::size_t oldBytes = static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(size);
  for (auto& buffer : channels_) {
    // The trailing parentheses zero the new buffer, so frames that are never filled stay silent.
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[newBytes]());
    if (!grown) return kWavNoMemory;
    if (buffer) std::memcpy(grown.get(), buffer.get(), oldBytes);
    buffer = std::move(grown);
  }
  // Raised only once every buffer has grown, so after a failure it still holds for the ones left
  // behind, and a retry copies no more than they have.
  capacity_ = length;
  return kWavOk;
}

std::unique_ptr<Sample> Sample::clone() const {
  auto copy = std::make_unique<Sample>(path_);
  copy->format = format;
  copy->length = std::min(length, capacity_);
  copy->channelCount = std::min(channelCount, static_cast<int>(channels_.size()));
  copy->sampleRate = sampleRate;
  copy->baseFrequency = baseFrequency;
  if (copy->length <= 0 || copy->channelCount <= 0) {
    copy->length = 0;
    return copy;
  }
  if (copy->allocate() != kWavOk) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(copy->length) * static_cast<std::size_t>(bytesPerValue(format));
  for (int c = 0; c < copy->channelCount; ++c)
    std::memcpy(copy->channels_[static_cast<std::size_t>(c)].get(), channels_[static_cast<std::size_t>(c)].get(), bytes);
  return copy;
}

void Sample::mixToMono() {
  if (channelCount < 2 || static_cast<int>(channels_.size()) < channelCount) return;
  const int frames = std::min(length, capacity_);
  for (int i = 0; i < frames; ++i) {
    if (format == kFormatInt16) {
      int sum = 0;
      for (int c = 0; c < channelCount; ++c) sum += channel16(c)[i];
      // Integer division drops the fraction toward zero: -3 and 0 give -1.
      channel16(0)[i] = static_cast<std::int16_t>(sum / channelCount);
    } else if (format == kFormatFloat) {
      float sum = 0;
      for (int c = 0; c < channelCount; ++c) sum += channelFloat(c)[i];
      channelFloat(0)[i] = sum / static_cast<float>(channelCount);
    }
  }
}

void Sample::convertToInt16() {
  if (format != kFormatFloat) return;
  const int frames = std::min(length, capacity_);
  for (auto& buffer : channels_) {
    if (!buffer) continue;
    // Value i of 2 bytes lands below float i + 1 of 4 bytes, which is still to be read.
    for (int i = 0; i < frames; ++i) {
      float f;
      std::memcpy(&f, buffer.get() + 4 * static_cast<std::size_t>(i), 4);
      // A value that is no number is caught first, because clamp would pass it on to the integer
      // cast. 1.0 scales to 32768 and saturates to 32767.
      const float scaled = std::isnan(f) ? 0.0f : std::clamp(std::nearbyint(f * 32768.0f), -32768.0f, 32767.0f);
      const auto v = static_cast<std::int16_t>(scaled);
      std::memcpy(buffer.get() + 2 * static_cast<std::size_t>(i), &v, 2);
    }
  }
  format = kFormatInt16;
}

void Sample::reverseChannels() {
  if (channelCount < 2) return;
  std::reverse(channels_.begin(), channels_.end());
}

void Sample::keepOneChannel(ChannelChoice choice) {
  // Mixing comes before the conversion so that floats saturate only after averaging: 1.5 and 0.5
  // mix to 1.0 and become 32767, whereas converting first would give 24575.
  if (choice == ChannelChoice::MONO_MIX) mixToMono();
  if (choice == ChannelChoice::RIGHT) reverseChannels();
  convertToInt16();
  if (channelCount > 1) {
    channels_.resize(1);
    channelCount = 1;
  }
}

void Sample::release() {
  channels_.clear();
  length = 0;
  capacity_ = 0;
  channelCount = 0;
}
