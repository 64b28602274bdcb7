#include "core/view/KeyboardGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Black keys count as pressed only in the upper part of the keyboard, and
// there only within their own grid slot.
constexpr std::array<bool, KeyboardGeometry::kSemitonesPerOctave> kBlackSemitones{
    false, true, false, true, false, false, true, false, true, false, true, false};
// Semitone of each white key within its octave.
constexpr std::array<int, KeyboardGeometry::kWhiteKeysPerOctave> kWhiteSemitones{0, 2, 4, 5, 7, 9, 11};

constexpr double kBlackShare = 0.65;  // black key height over the window height
constexpr int kBottomMargin = 2;

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

// The grid position of a semitone in pixels; kept as a ratio of whole
// numbers so that semitones on a white key's edge land exactly on it.
double semitoneX(int semitones) {
  return static_cast<double>(semitones) * KeyboardGeometry::kOctaveWidth / KeyboardGeometry::kSemitonesPerOctave;
}

}  // namespace

bool KeyboardGeometry::isBlack(int semitone) { return kBlackSemitones[floorMod(semitone, kSemitonesPerOctave)]; }

int KeyboardGeometry::visibleKeys() const { return std::min(highest_ - lowest_ + 1, fitted_ + 1); }

void KeyboardGeometry::resize(int width, int height) {
  whiteHeight_ = static_cast<float>(height - kBottomMargin);
  blackHeight_ = static_cast<float>(kBlackShare * height - kBottomMargin);
  int count = 0;
  for (int x = 0; x < width; ++count) {
    if (!isBlack(count)) x += kWhiteKeyWidth;
  }
  fitted_ = count;
}

int KeyboardGeometry::keyAt(double x, double y) const {
  const int white = static_cast<int>(std::floor(x / kWhiteKeyWidth));
  const int octaveBase = floorDiv(white, kWhiteKeysPerOctave) * kSemitonesPerOctave;
  int semitone = kWhiteSemitones[floorMod(white, kWhiteKeysPerOctave)];
  if (y < blackHeight_) {
    const int slot = static_cast<int>(std::floor(x * kSemitonesPerOctave / kOctaveWidth));
    if (isBlack(slot)) semitone = floorMod(slot, kSemitonesPerOctave);
  }
  return std::clamp(lowest_ + octaveBase + semitone, lowest_, highest_);
}

std::vector<KeyboardGeometry::Key> KeyboardGeometry::keys() const {
  const int count = visibleKeys();
  std::vector<Key> result;
  result.reserve(std::max(count, 0));
  const int whiteHeight = static_cast<int>(whiteHeight_);
  const int blackHeight = static_cast<int>(blackHeight_);
  int x = 0;
  for (int i = 0; i < count; ++i) {
    if (isBlack(i)) continue;
    result.push_back({lowest_ + i, static_cast<double>(x), kWhiteKeyWidth, whiteHeight, false});
    x += kWhiteKeyWidth;
  }
  for (int i = 0; i < count; ++i) {
    if (isBlack(i)) result.push_back({lowest_ + i, semitoneX(i), kBlackKeyWidth, blackHeight, true});
  }
  return result;
}
