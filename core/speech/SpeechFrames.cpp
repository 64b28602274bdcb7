/*
 * Turns a syllable's timed phonemes into its 32 frames of formants and amplitudes. buildFrames
 * clears the frames, then walks the phonemes: each ramps in from the last boundary, holds its
 * target and ramps out to the boundary with the next one, which is carried into the next turn
 * along with its ramp lengths. Ramps merge with values already in a frame while holds overwrite
 * them, so the order of writing matters. A second pass sets the noise types, which switch without
 * a ramp.
 */
#include "core/speech/SpeechFrames.h"

#include <algorithm>

#include "core/speech/PhonemeInventory.h"

namespace {

constexpr int kFormants = 3;
constexpr int kAmplitudes = 4;  // A1..A3 and the noise

// Which field of a frame a ramp or hold writes.
using Field = std::int16_t SpeechFrame::*;
// The order must match the members of Values as targetsOf and boundaryOf fill them: fields and
// values are paired by index.
constexpr Field kFormantFields[kFormants] = {&SpeechFrame::f1, &SpeechFrame::f2, &SpeechFrame::f3};
constexpr Field kAmplitudeFields[kAmplitudes] = {&SpeechFrame::a1, &SpeechFrame::a2, &SpeechFrame::a3,
                                                 &SpeechFrame::an};

struct Values {
  int formant[kFormants];
  int amplitude[kAmplitudes];
};

Values targetsOf(const Phoneme& p) { return {{p.f1, p.f2, p.f3}, {p.a1, p.a2, p.a3, p.an}}; }

// 0 none, 1 half, 2 all of the other phoneme's value.
int share(int mode, int value) { return mode == 0 ? 0 : mode == 1 ? value >> 1 : value; }

// Where formants and amplitudes pass at the boundary that `d` dominates.
Values boundaryOf(const Phoneme& d, const Phoneme& o, bool otherIsR) {
  Values b{};
  // Next to R, F1 passes at l1 alone, whatever mF says.
  b.formant[0] = otherIsR ? d.l1 : d.l1 + share(d.mF, o.f1);
  b.formant[1] = d.l2 + share(d.mF, o.f2);
  b.formant[2] = d.l3 + share(d.mF3, o.f3);
  b.amplitude[0] = d.la1 + share(d.mA, o.a1);
  b.amplitude[1] = d.la2 + share(d.mA, o.a2);
  b.amplitude[2] = d.la3 + share(d.mA, o.a3);
  b.amplitude[3] = d.lan + share(d.mA, o.an);
  return b;
}

// A frame takes a ramp value when it has none yet; where ramps overlap a
// rising ramp keeps the lower value and a falling one the higher.
void offer(std::int16_t& field, int v, int step) {
  if (field == 0 || (step > 0 && v < field) || (step <= 0 && v > field)) field = static_cast<std::int16_t>(v);
}

// Ramps and holds may run past the syllable; dropping those frames also leaves the extra element
// to the end mark.
bool inFrames(int f) { return f >= 0 && f < kFramesPerSyllable; }

void formantRamp(SpeechFrames& frames, Field field, int first, int n, int a, int b) {
  if (n <= 0) return;
  const int step = (b - a) / n;
  // Starting half a step in keeps both ends out of the ramp: 500 to 900 over 4 frames gives 550,
  // 650, 750, 850.
  int v = a + (step >> 1);
  for (int k = 0; k < n; ++k, v += step)
    if (inFrames(first + k)) offer(frames[static_cast<std::size_t>(first + k)].*field, v, step);
}

// Amplitudes ramp in 1/128 units so that short ramps between close values
// still move.
void amplitudeRamp(SpeechFrames& frames, Field field, int first, int n, int a, int b) {
  if (n <= 0) return;
  // From 10 to 12 over 4 frames the step is 64, giving 10, 10, 11, 11; in whole units it would be
  // 0.
  const int step = (b - a) * 128 / n;
  int d = a * 128 + (step >> 1);
  for (int k = 0; k < n; ++k, d += step)
    if (inFrames(first + k)) offer(frames[static_cast<std::size_t>(first + k)].*field, d < 0 ? 0 : d >> 7, step);
}

void hold(SpeechFrames& frames, Field field, int first, int n, int value) {
  for (int k = 0; k < n; ++k)
    if (inFrames(first + k)) frames[static_cast<std::size_t>(first + k)].*field = static_cast<std::int16_t>(value);
}

}  // namespace

void buildFrames(const PhonemeEntry* entries, int count, SpeechFrames& frames) {
  for (int f = 0; f < kFramesPerSyllable; ++f) {
    SpeechFrame& frame = frames[static_cast<std::size_t>(f)];
    const std::int16_t noiseType = frame.noiseType;
    frame = SpeechFrame{};
    frame.noiseType = noiseType;
  }
  if (count <= 0 || entries[0].index < 0) {
    frames[0].end = -1;
    return;
  }

  // The first phoneme gets no ramp in, as both lengths start at 0, so these zeros never serve as a
  // starting point.
  Values previous{};
  int nextLenF = 0, nextLenA = 0;
  int fp = 0;
  for (int i = 0; i < count && entries[i].index >= 0 && fp < kFramesPerSyllable; ++i) {
    const Phoneme& t = kPhonemes[entries[i].index];
    // A length squeezed below zero by a syllable of too many entries takes no frames.
    const int length = std::max<int>(entries[i].length, 0);
    const Values target = targetsOf(t);

    const int lenF = std::min(length, nextLenF);
    const int lenA = std::min(length, nextLenA);
    for (int k = 0; k < kFormants; ++k)
      formantRamp(frames, kFormantFields[k], fp, lenF, previous.formant[k], target.formant[k]);
    for (int k = 0; k < kAmplitudes; ++k)
      amplitudeRamp(frames, kAmplitudeFields[k], fp, lenA, previous.amplitude[k], target.amplitude[k]);
    int idxF = lenF, idxA = lenA;

    // For the syllable's last entry this reads one past count, so the list must go on there or
    // hold its end mark.
    const PhonemeEntry& next = entries[i + 1];
    if (next.index < 0) break;
    const Phoneme& n = kPhonemes[next.index];
    // On equal rank the earlier phoneme dominates. The dominant one's tS and tSA time the ramps on
    // its own side, tO and tOA those on the other's.
    const bool thisDominates = t.rank >= n.rank;
    const Phoneme& d = thisDominates ? t : n;
    const Phoneme& o = thisDominates ? n : t;
    int outF = thisDominates ? t.tS : n.tO;
    int outA = thisDominates ? t.tSA : n.tOA;
    nextLenF = thisDominates ? t.tO : n.tS;
    nextLenA = thisDominates ? t.tOA : n.tSA;
    outF = std::min(outF, length);
    outA = std::min(outA, length);
    const bool otherIsR = (thisDominates ? next.index : entries[i].index) == kPhonemeR;
    const Values boundary = boundaryOf(d, o, otherIsR);

    // Without room for a hold, the ramp out still follows the whole ramp in and spills into the
    // next phoneme: length 5, in 3, out 4 ends 2 frames late. There offer merges it with the next
    // ramp in, and a hold replaces it.
    const int holdF = length - idxF - outF;
    if (holdF > 0) {
      for (int k = 0; k < kFormants; ++k) hold(frames, kFormantFields[k], fp + idxF, holdF, target.formant[k]);
      idxF += holdF;
    }
    const int holdA = length - idxA - outA;
    if (holdA > 0) {
      for (int k = 0; k < kAmplitudes; ++k)
        hold(frames, kAmplitudeFields[k], fp + idxA, holdA, std::max(target.amplitude[k], 0));
      idxA += holdA;
    }
    for (int k = 0; k < kFormants; ++k)
      formantRamp(frames, kFormantFields[k], fp + idxF, outF, target.formant[k], boundary.formant[k]);
    for (int k = 0; k < kAmplitudes; ++k)
      amplitudeRamp(frames, kAmplitudeFields[k], fp + idxA, outA, target.amplitude[k], boundary.amplitude[k]);

    previous = boundary;
    fp += length;
  }
  // Lengths adding up to 32 or more put the mark in the extra element.
  frames[static_cast<std::size_t>(std::min(fp, kFramesPerSyllable))].end = -1;

  int f = 0;
  for (int i = 0; i < count && entries[i].index >= 0 && f < kFramesPerSyllable; ++i) {
    const int length = std::max<int>(entries[i].length, 0);
    for (int k = 0; k < length && f < kFramesPerSyllable; ++k, ++f)
      frames[static_cast<std::size_t>(f)].noiseType = kPhonemes[entries[i].index].noise;
  }
}
