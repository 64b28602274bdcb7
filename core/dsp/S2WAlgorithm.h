#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class Sample;
class Wavetable;

// What the caller asks of a conversion of a sample into a wavetable.
struct S2WParams {
  int start = 0;           // first sample of the marked range
  int stop = 0;            // end of the marked range (exclusive)
  int count = 0;           // most waves to make
  int waveLength = 0;      // samples per wave: 32, 64, 128, 256, 512 or 1024
  int sampleRate = 44100;  // turns lags and bins into hertz
  // Told now and then, on the converting thread, that `done` of `total`
  // steps are behind; returning false stops the conversion, which then
  // returns null. Empty: the conversion runs to its end unasked.
  std::function<bool(std::int64_t done, std::int64_t total)> progress;
};

// What a conversion made of the range, for callers that report it.
struct S2WCounts {
  int waves = 0;
  int atonal = 0;  // waves made from noise grains
  int errors = 0;  // periods that could not be found
};

// A way of cutting the marked range of a sample into consecutive
// single-cycle waves. Implementations keep no state between conversions.
class S2WAlgorithm {
 public:
  virtual ~S2WAlgorithm() = default;

  // Reads the 16-bit samples of the first channel in place. Returns a new
  // Smooth full-wave table with its levels prepared, possibly of 0 waves, or
  // null when nothing can be converted: an empty or reversed range, a range
  // outside the sample, a sample that holds no 16-bit values, a wave length
  // that is not one of the six, no sample rate, or no memory; null too when
  // the progress hook asked to stop. Fills counts when given.
  virtual std::unique_ptr<Wavetable> convert(const Sample& sample, const S2WParams& params,
                                             S2WCounts* counts = nullptr) const = 0;

 protected:
  // The checks above, apart from memory.
  static bool convertible(const Sample& sample, const S2WParams& params);
  // Reports progress to the caller's hook; false when the caller wants the
  // conversion to stop.
  static bool carryOn(const S2WParams& params, std::int64_t done, std::int64_t total);
  // A table with room for min(count, the most waves a table holds) waves of
  // waveLength samples, or null when out of memory. Waves go to
  // waveOf(table, i).
  static std::unique_ptr<Wavetable> startTable(const S2WParams& params);
  // The most waves startTable made room for.
  static int waveRoom(const Wavetable& table);
  static std::int16_t* waveOf(Wavetable& table, int index);
  // Keeps the first `waves` waves, marks the table Smooth and prepares its levels.
  static void finishTable(Wavetable& table, int waves);
};
