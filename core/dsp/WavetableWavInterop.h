#pragma once
#include <memory>
#include <string>
#include <vector>

class Wavetable;

// Wavetables as other synthesizers keep them: one WAV file of single-cycle
// frames laid end to end, the frame size named in a `clm ` chunk whose text
// begins "<!>" and the number (frames of kDefaultFrameSize samples when the
// chunk is absent).
//
// The chunk this editor writes is the plain text
//   <!>N 00000000 wavetable (ZT3 editor)
// N being the frame size, then the eight-digit flags field and the
// description that other writers put there, no terminator (a pad byte
// follows when the length is odd). Readers only go by the number.

inline constexpr int kDefaultFrameSize = 2048;
// Shorter frames hold too few harmonics to make a wave; longer ones are far
// beyond any single cycle and would only cost time.
inline constexpr int kMinFrameSize = 16;
inline constexpr int kMaxFrameSize = 16384;

struct WavetableWavImportOptions {
  // Samples per wave of the new table: a power of two from 32 to 1024. 0
  // chooses the longest one that is no longer than the frames need (their
  // size rounded up to a power of two) and still lets every frame into a
  // user slot, 32 at least.
  int waveLength = 0;
  // Samples per frame in the file, kMinFrameSize..kMaxFrameSize. 0 takes it
  // from the `clm ` chunk; without a usable chunk it is kDefaultFrameSize
  // when that divides the file, the whole file when it is shorter than that
  // (a single-cycle file), and otherwise the file is refused.
  int frameSize = 0;
};

struct WavetableWavImport {
  // A Smooth full-wave table with its levels prepared, named after the file
  // (its name without folder and extension, cut to the 16 bytes of the
  // header), without a path; null when the file cannot be imported.
  std::unique_ptr<Wavetable> table;
  std::string error;                  // why there is no table
  std::vector<std::string> warnings;  // what a user should hear of an import that worked
  int frameSize = 0;                  // samples per frame the file was read with
  int frames = 0;                     // whole frames the file holds
};

// Reads the file (integer PCM of 8 to 32 bits or 32-bit float; several
// channels are mixed into one) and makes one wave of each frame, resampled
// through its harmonics (resampleCycle) when the lengths differ. A table
// keeps at most the waves a user slot holds; the frames beyond are left out
// with a warning. Fewer than the 8 waves a table needs are spread over 8
// waves, each frame repeated in turn.
WavetableWavImport importWavetableWav(const std::string& path, const WavetableWavImportOptions& options = {});

// A WAV file whose `clm ` chunk names a frame size: a wavetable rather than
// a recording. False for anything unreadable.
bool isWavetableWav(const std::string& path);

struct WavetableWavExportOptions {
  // Samples per frame written, kMinFrameSize..kMaxFrameSize; 0 keeps the
  // table's wave length.
  int frameSize = 0;
  // Names the frame size in a `clm ` chunk.
  bool clmChunk = true;
};

// Writes every wave of the table at full length, in its natural order, one
// after another to path (mono, 44100 Hz) through the safe writer: 16-bit
// values when the frames keep the wave length, so that the file holds the
// very samples; 32-bit floats (1.0 = 32768) when they are resampled, since a
// wave resampled through its harmonics may overshoot full scale between the
// original samples. Taken back to the original length, such a frame gives
// every sample within one 16-bit step. Returns the message for the user
// when the file could not be written (the old file, if any, is then
// untouched), empty otherwise.
std::string exportWavetableWav(const Wavetable& table, const std::string& path,
                               const WavetableWavExportOptions& options = {});
