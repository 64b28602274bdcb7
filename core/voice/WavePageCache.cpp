#include "core/voice/WavePageCache.h"

#include <algorithm>

#include "core/dsp/WaveLevels.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechWaveSource.h"

namespace {

// Speech waves are rendered at full length; a page holds the level the
// grains read, band-limited and rotated exactly as a full-wave table stores
// it.
void speechLevel(std::int16_t* page, int level) {
  std::array<std::int16_t, 2 * kSpeechWaveLength> block{};
  std::copy_n(page, kSpeechWaveLength, block.begin() + kSpeechWaveLength);
  buildLevels(block.data(), kSpeechWaveLength);
  rotateBlock(block.data(), kSpeechWaveLength, +1);
  const int count = 1 << (std::clamp(level, 2, bitLength(kSpeechWaveLength)) - 1);
  std::copy_n(block.begin() + count, count, page);
}

}  // namespace

void WavePageCache::invalidateAll() {
  for (Page& page : pages_) page.state |= kInvalid;
}

void WavePageCache::finishLoads() {
  for (Page& page : pages_) {
    if (!(page.state & kLoadPending)) continue;
    const LoadRequest& r = page.request;
    if (r.render && !speech_) {
      // Nothing renders speech here: the page is silence. Left loading it
      // would never be free again, and once every page waited so, later
      // tables would find no page to load into.
      page.samples.fill(0);
    } else if (r.render) {
      if (speech_->waveAt(r.wave, page.samples.data(), r.level) == 0) continue;
      speechLevel(page.samples.data(), r.level);
    } else if (r.symmetry != 0) {
      // A half wave: the second half is the first reversed, negated for an
      // inverted mirror (-(-32768) becomes 32767, as in the model).
      const bool invert = (r.symmetry & kFlagMirrorInvert) != 0;
      for (int j = 0; j < r.count; ++j) {
        const int v = page.samples[r.count - 1 - j];
        page.samples[r.count + j] = static_cast<std::int16_t>(invert ? std::min(-v, 32767) : v);
      }
    }
    page.state &= ~kLoadPending;
    page.heldTag = page.requestedTag;
  }
}

void WavePageCache::requestLoad(Page& page, int wave, int level) {
  LoadRequest& r = page.request;
  r.wave = wave;
  r.level = level;
  r.render = table_->isSpeech();
  r.symmetry = table_->symmetry();
  if (!r.render) {
    // Level t of a full wave holds 2^(t-1) samples at that offset of the
    // block; a half-wave block holds half of each level.
    const int count = table_->symmetry() == 0 ? 1 << (level - 1) : 1 << (level - 2);
    r.count = count;
    const std::int16_t* from = table_->block(wave) + count;
    std::copy(from, from + count, page.samples.begin());
  }
  page.requestedTag = tagOf(wave, level);
  page.state = (page.state & ~kInvalid) | kLoadPending;
}

int WavePageCache::choose(int wave, int level) {
  const int tag = tagOf(wave, level);
  int chosen = -1;
  for (int p = 0; p < kPageCount && chosen < 0; ++p)
    if (pages_[p].requestedTag == tag && !(pages_[p].state & kInvalid)) chosen = p;
  for (int p = 0; p < kPageCount && chosen < 0; ++p) {
    if (isFree(pages_[p])) {
      requestLoad(pages_[p], wave, level);
      chosen = p;
    }
  }
  if (chosen < 0) chosen = lastChosen_;
  pages_[chosen].state += kBlockCountOne;
  lastChosen_ = chosen;
  return chosen;
}
