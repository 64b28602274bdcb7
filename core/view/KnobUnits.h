#pragma once
#include <cmath>

// How a knob's value reads in the user units of the numeric field beside it:
// the field shows floor(value * units), and a field value f puts the knob at
// f / units.
struct KnobUnits {
  double units;

  int fieldFor(double knob) const { return static_cast<int>(std::floor(knob * units)); }
  double knobFor(double field) const { return field / units; }
};

// Full travel makes four passes through the table per second; the field
// counts passes per minute.
inline constexpr int kTravelPassesPerSecond = 4;
inline constexpr KnobUnits kTravelUnits{kTravelPassesPerSecond * 60};
// Full spectrum translation shifts the grain content by 16/3 octaves; the
// field counts twelfths of an octave.
inline constexpr KnobUnits kSpectrumUnits{16.0 * 12 / 3};
// The position field counts waves.
inline constexpr KnobUnits positionUnits(int waveCount) { return KnobUnits{static_cast<double>(waveCount)}; }
