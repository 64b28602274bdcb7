#pragma once
#include <vector>

// Where the keys of the on-screen keyboard lie, without a window. The lowest
// key is a C. White keys are 16 pixels wide, side by side from x = 0; the
// semitones sit on a grid of 7 white keys per 12 semitones, and a black key
// is drawn 12 pixels wide from its semitone's grid position, so a black key
// overlaps its white neighbours.
class KeyboardGeometry {
 public:
  static constexpr int kWhiteKeyWidth = 16;
  static constexpr int kBlackKeyWidth = 12;
  static constexpr int kSemitonesPerOctave = 12;
  static constexpr int kWhiteKeysPerOctave = 7;
  static constexpr int kOctaveWidth = kWhiteKeysPerOctave * kWhiteKeyWidth;
  static constexpr int kHighestMidiNote = 127;

  // One key as it is drawn: its note and its rectangle from the top edge;
  // black keys start between pixels, on the semitone grid.
  struct Key {
    int note;
    double x;
    int width;
    int height;
    bool black;
  };

  static bool isBlack(int semitone);

  int lowestKey() const { return lowest_; }
  int highestKey() const { return highest_; }
  // The number of semitones drawn from the lowest key upward.
  int visibleKeys() const;
  float whiteHeight() const { return whiteHeight_; }
  float blackHeight() const { return blackHeight_; }

  void setLowestKey(int note) { lowest_ = note; }
  // Fits the keys to a client area: the heights follow its height, and the
  // keys drawn are those whose white keys reach its width, plus the next one,
  // which may be a black key straddling the edge.
  void resize(int width, int height);

  // The key under a point. Points beyond either end map to the nearest key,
  // so a drag held outside the window keeps a key.
  int keyAt(double x, double y) const;

  // The visible keys in drawing order: white keys first, then the black keys
  // over them.
  std::vector<Key> keys() const;

 private:
  int lowest_ = 0;
  int highest_ = kHighestMidiNote;
  int fitted_ = kHighestMidiNote;  // semitones whose white keys fill the width
  float whiteHeight_ = 40;
  float blackHeight_ = 20;
};
