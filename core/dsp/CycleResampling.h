#pragma once

// One period of a periodic wave brought to another number of samples through
// its harmonics. Every harmonic below both Nyquist frequencies passes with
// its amplitude and phase; the others are dropped, so nothing folds back when
// a wave shrinks and nothing is invented when it grows. A wave taken to a
// longer length and back comes back to within float rounding.
//
// The editor's interpolation filter does not serve here: it reads a sound as
// a line with silence beyond its ends rather than as one period, and its
// fixed cut-off lets the upper harmonics of a long frame fold into a short
// wave. The level builder keeps harmonics the same way but only shrinks
// power-of-two waves of up to 1024 samples.
//
// Values are in any unit (the callers use 16-bit steps); the result may
// overshoot the input's peak between its samples. Lengths that are powers of
// two go through the transform; others through direct sums of
// length x harmonics products, which files bring only rarely.
void resampleCycle(const float* in, int inLength, float* out, int outLength);
