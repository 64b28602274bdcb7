#pragma once
#include "core/speech/PhonemeList.h"

// Every syllable becomes 32 waves of the speech wavetable, one per frame.
inline constexpr int kFramesPerSyllable = 32;

// The number of entries of the first syllable of `list` (which ends with the
// end mark), or 0 when no syllable follows. A consonant between two vowels
// begins the second syllable; a longer cluster is split before its last
// consonant, or before its second-to-last one for S-stop-R and S-P-L.
int syllableLength(const PhonemeEntry* list);

// Stretches or squeezes the lengths of `count` entries to exactly `target`
// frames: vowels absorb missing frames evenly; excess frames come out of the
// consonants while that keeps them above half their length, otherwise out
// of every entry. Q, pauses and entries of length 0 take no frames.
void fitSyllable(PhonemeEntry* entries, int count, int target);
