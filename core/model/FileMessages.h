#pragma once
#include <string>

// Result codes of the file readers and writers, and the words the editor and
// the command-line tool show for them. Both front ends take the texts from
// here so that a user sees the same message wherever the failure happens.

// readWtrs / writeWtrs
inline constexpr int kWtrsOk = 0;
inline constexpr int kWtrsNoPath = 1;
inline constexpr int kWtrsCannotOpen = 2;
inline constexpr int kWtrsBadFormat = 3;    // reading only
inline constexpr int kWtrsNoMemory = 4;     // reading only
inline constexpr int kWtrsWriteFailed = 5;  // writing only: the file was opened, a later write failed
inline constexpr int kWtrsNotRegular = 6;   // reading only: a folder, a pipe or a device

// readWav / writeWav / Sample::allocate
inline constexpr int kWavOk = 0;
inline constexpr int kWavCannotOpen = 1;
inline constexpr int kWavBadFormat = 2;
inline constexpr int kWavNoMemory = 3;
inline constexpr int kWavWriteFailed = 4;  // writing only
inline constexpr int kWavNotRegular = 5;   // reading only: a folder, a pipe or a device

// The message for a wavetable file code, or nullptr when the code shows none.
const char* wavetableErrorMessage(int code);
// The message for a WAV file code, or nullptr when the code shows none.
const char* waveErrorMessage(int code);

// The warning for a wavetable file that ends before the waves its header
// announces: `missing` of `count` waves are not wholly in the file and were
// filled with silence.
std::string shortWavetableWarning(int missing, int count);
