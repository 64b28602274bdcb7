#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "core/dsp/DspTables.h"
#include "core/voice/WavePageCache.h"

class SpeechWaveSource;
class Wavetable;

// The wavetable voice: a grain engine. At every period of the note it starts
// a grain, a Hann-windowed stretch of the current wave read at a speed of its
// own and crossfaded with the next wave; the grains overlap into a steady
// tone at the grain rate, while their content sets the timbre ("spectral
// pitch"), which may follow the note or not. Full-wave tables are read from
// their band-limited levels, chosen so the read step stays below about two
// samples, through an 8-tap polyphase kernel.
//
// Audio thread only, except tablePosition(). Sound arithmetic is integer;
// floats appear only in the set-up of a note and of a block.
class WaveOscillator {
 public:
  static constexpr int kBlockFrames = 16;
  static constexpr int kGrainCount = 16;
  using Kernel = std::int16_t[kPolyphasePhases][kPolyphaseTaps];

  // Values derived once per block from the note and the parameters.
  struct Derived {
    float spectralPitch = 0;   // octaves above MIDI note 0
    float spectralPeriod = 0;  // output frames per period of the grain content
    int level = 0;             // level index into the wave's block
    int levelSize = 0;         // samples of that level
    const Kernel* kernel = nullptr;
    int readStep = 0;  // 16.16 level samples per output frame
    float grainLength = 0;
    int windowStep = 0;  // 16.16 steps through the Hann table per frame
    int readStart = 0;   // 16.16 level position of a grain's first frame
  };

  WaveOscillator();

  void setSpeechSource(SpeechWaveSource* speech) { cache_.setSpeechSource(speech); }

  // Per-note set-up; the table must stay alive and unchanged while blocks
  // are rendered from it.
  void noteStart(const Wavetable& table, int note);
  // Another table for the note that sounds, from the next block on (whose
  // set-up derives the values the table changes): the grains under way
  // finish with the waves they copied, new grains read the new table. The
  // old table is not read again.
  void changeTable(const Wavetable& table);

  void setPosition(float position);  // 0..1, 1 wraps to 0
  void setTravel(float travel);      // -1..1, travel * 4 passes through the table per second
  void setSpectrum(float spectrum);  // -1..1, +-16/3 octaves of the grain content
  void setKeytrack(float keytrack);  // 0 or 1
  // The spectrum setting at which, with keytrack off, the grain content
  // plays one wave per 1/contentHz seconds whatever the note: the note sets
  // the pitch, the content keeps its frequencies.
  static float spectrumForContent(double contentHz);
  void setQuality(int quality);  // 0 Smooth, 1 Harsh, 2 Brutal
  void derive();
  const Derived& derived() const { return derived_; }

  // Writes the next kBlockFrames mono frames.
  void renderBlock(std::int16_t* out);

  // The index of the wave playing now. Any thread.
  int tablePosition() const;

 private:
  struct Snapshot {
    std::uint32_t tablePosition = 0;  // 16.16 wave index
    int levelMask = 0;
    int readStep = 0;
    int readStart = 0;
    int grainLength = 0;
    int windowStep = 0;
    const Kernel* kernel = nullptr;
    int currentPage = -1;
    int nextPage = -1;
  };
  struct Grain {
    int startFrame = 0;
    std::int32_t windowPhase = 0;
    std::int32_t readPhase = 0;
    int windowStep = 0;
    int readStep = 0;
    int currentPage = 0;
    int nextPage = 0;
    const Kernel* kernel = nullptr;
    int remaining = 0;  // 0: the record is free
    int levelMask = 0;
    int crossfade = 0;  // 0..65535 towards the next wave
  };

  void startGrain(float time, const Snapshot& s, int currentPage, int nextPage);
  void renderGrain(Grain& g, std::int32_t* mix);

  WavePageCache cache_;
  std::array<Grain, kGrainCount> grains_{};
  std::array<Snapshot, 2> snapshots_{};
  int fillSnapshot_ = 0;
  int lastGoodPage_ = 0;

  // Per note.
  std::atomic<int> waveCount_{0};
  int levels_ = 0;
  float baseOctave_ = 0;
  float noteOctave_ = 0;
  float notePeriod_ = 0;

  // Parameters.
  std::atomic<std::uint32_t> positionPhase_{0};
  std::atomic<std::uint32_t> travelPhase_{0};
  std::uint32_t travelStep_ = 0;
  float spectrum_ = 0;
  float keytrack_ = 1;
  int quality_ = 0;

  Derived derived_;
  float grainTime_ = 0;  // start of the last grain, relative to the next block
  float lastGrainLength_ = 0;
};
