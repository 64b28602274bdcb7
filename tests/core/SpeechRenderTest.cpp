// Speech frames rendered into waves, whole speech tables and the payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/model/Wavetable.h"
#include "core/speech/FrameRenderer.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"
#include "core/speech/SpeechTables.h"
#include "core/speech/TextToPhonemes.h"

namespace {

using Wave = std::array<std::int16_t, kSpeechWaveLength>;

int peakOf(const Wave& w) {
  int peak = 0;
  for (int v : w) peak = std::max(peak, std::abs(v));
  return peak;
}

// An undamped burst: the parabolic sine at phase step 1.5 f, from half a
// step on, at amplitude a.
int steadyBurst(int a, int f, int k) {
  const int b = f + (f >> 1);
  const auto e = static_cast<std::int16_t>((b >> 1) + k * b);
  const int m = e >= 0 ? e : -e - 1;
  return (a * (e - ((e * m) >> 15))) >> 15;
}

TEST(SpeechRender, BurstHoldsItsAmplitudeOverTheAttackThenDecays) {
  struct Case {
    int f;
    int attack;
  };
  // attack = min(114688 / (1.5 f) + 64, 224)
  for (const Case c : {Case{4100, 82}, Case{500, 216}, Case{300, 224}}) {
    SCOPED_TRACE(c.f);
    Wave out{};
    formantBurst(12000, c.f, out.data());
    for (int k = 0; k < c.attack; ++k) ASSERT_EQ(out[static_cast<std::size_t>(k)], steadyBurst(12000, c.f, k)) << k;
    int after = c.attack;
    while (after < kSpeechWaveLength && steadyBurst(12000, c.f, after) == 0) ++after;
    if (after < kSpeechWaveLength)
      EXPECT_LT(std::abs(out[static_cast<std::size_t>(after)]), std::abs(steadyBurst(12000, c.f, after)));
  }
  // Out of range: nothing is added.
  for (const auto& [a, f] : std::vector<std::pair<int, int>>{{0, 1000}, {-5, 1000}, {12000, 0}, {12000, 21846}}) {
    Wave out{};
    formantBurst(a, f, out.data());
    EXPECT_EQ(peakOf(out), 0) << a << " " << f;
  }
}

TEST(SpeechRender, SilentFrameRendersTheFadedPulseHeadOnlyAndAnEndMarkNothing) {
  NoiseState noise;
  Wave out;
  out.fill(1234);
  renderFrame(SpeechFrame{}, noise, out.data());
  for (int j = 0; j < kSpeechWaveLength; ++j) {
    const int expected = j < 15 ? (kPulseTable[j] * (15 - j)) >> 4 : 0;
    ASSERT_EQ(out[static_cast<std::size_t>(j)], expected) << j;
  }
  SpeechFrame end{};
  end.end = -1;
  end.f1 = 500;
  end.a1 = 20000;
  renderFrame(end, noise, out.data());
  EXPECT_EQ(peakOf(out), 0);
}

TEST(SpeechRender, FricativeNoiseComesFromItsTableAtAmplitudeOver512) {
  SpeechFrame s{};  // the S target: only F2, F3 and the fixed fourth formant sound
  s.an = 15848;
  s.noiseType = 7;
  s.f1 = 400;
  s.f2 = 1720;
  s.a2 = 2511;
  s.f3 = 2620;
  s.a3 = 2511;
  SpeechFrame voicedOnly = s;
  voicedOnly.an = 0;
  NoiseState noise, unused;
  Wave withNoise, voiced;
  renderFrame(s, noise, withNoise.data());
  renderFrame(voicedOnly, unused, voiced.data());
  EXPECT_GT(peakOf(voiced), 0);
  // The first window of a fresh noise state starts at offset 1101.
  for (int k = 0; k < kSpeechWaveLength; ++k) {
    const auto noisePart =
        static_cast<std::int16_t>(withNoise[static_cast<std::size_t>(k)] - voiced[static_cast<std::size_t>(k)]);
    ASSERT_EQ(noisePart, 30 * kNoiseTables[0][1101 + k]) << k;
  }
  // The next wave reads another window.
  renderFrame(s, noise, withNoise.data());
  EXPECT_EQ(static_cast<std::int16_t>(withNoise[0] - voiced[0]), 30 * kNoiseTables[0][((1101 + 333) & 511) + 768]);
}

TEST(SpeechRender, ImpulseNoiseIsSparseValuesOfTheImpulseSet) {
  const std::vector<int> allowed = {0, 6, -6, -12, 12};
  NoiseState noise;
  for (int type : {8, 18, 24, 26, 40}) {
    SCOPED_TRACE(type);
    Wave out;
    const int an = 22387;
    renderNoise(type, an, noise, out.data());
    int impulses = 0;
    for (int v : out) {
      ASSERT_EQ(v % (an >> 7), 0);
      ASSERT_NE(std::find(allowed.begin(), allowed.end(), v / (an >> 7)), allowed.end());
      impulses += v != 0;
    }
    EXPECT_GT(impulses, 0);
  }
}

Wave waveOf(SpeechEngine& engine, int w) {
  Wave out{};
  EXPECT_EQ(engine.waveAt(w, out.data(), 0), 1);
  return out;
}

TEST(SpeechRender, SustainedVowelRepeatsItsWaveBetweenItsTransitions) {
  SpeechEngine engine;
  engine.prepare(" IY ");
  ASSERT_EQ(engine.waveCount(), 32);
  // The pauses around IY shape 3 frames of amplitude on either side.
  const Wave held = waveOf(engine, 3);
  EXPECT_GT(peakOf(held), 4000);
  for (int w = 4; w < 29; ++w) EXPECT_EQ(waveOf(engine, w), held) << w;
  EXPECT_LT(peakOf(waveOf(engine, 0)), peakOf(held));
  EXPECT_LT(peakOf(waveOf(engine, 31)), peakOf(held));
}

TEST(SpeechRender, RenderingTwiceKeepsVoicedWavesAndChangesTheNoise) {
  SpeechEngine engine;
  engine.prepare(" /HEHLOW   WERLD ");
  std::vector<Wave> first, second;
  for (int w = 0; w < engine.waveCount(); ++w) first.push_back(waveOf(engine, w));
  for (int w = 0; w < engine.waveCount(); ++w) second.push_back(waveOf(engine, w));
  // /H (frames 0..6) is noise; the held EH (frames 12..28) is voiced.
  for (int w = 0; w < 7; ++w) EXPECT_NE(first[static_cast<std::size_t>(w)], second[static_cast<std::size_t>(w)]) << w;
  for (int w = 12; w < 29; ++w) EXPECT_EQ(first[static_cast<std::size_t>(w)], second[static_cast<std::size_t>(w)]) << w;
}

TEST(SpeechRender, WavesBeyondTheSpeechRenderAsAnEmptySyllable) {
  SpeechEngine engine;
  engine.prepare(" IY ");
  Wave out;
  out.fill(99);
  ASSERT_EQ(engine.waveAt(32, out.data(), 0), 1);
  EXPECT_EQ(peakOf(out), 0);  // frame 0 of an empty syllable is its end mark
  // Later frames hold the faded pulse head alone, at the text's gain, less
  // its mean: one level after the head, and the head's own shape before it.
  const Wave later = waveOf(engine, 40);
  const int rest = later[15];
  for (int j = 16; j < kSpeechWaveLength; ++j) ASSERT_EQ(later[static_cast<std::size_t>(j)], rest) << j;
  const double gain = double(later[0] - rest) / ((kPulseTable[0] * 15) >> 4);
  EXPECT_GT(gain, 1.0);
  double headSum = 0;
  for (int j = 0; j < 15; ++j) {
    const int head = (kPulseTable[j] * (15 - j)) >> 4;
    headSum += head;
    EXPECT_NEAR(later[static_cast<std::size_t>(j)] - rest, head * gain, 2.0) << j;
  }
  EXPECT_NEAR(rest, -headSum * gain / kSpeechWaveLength, 1.5);
  EXPECT_EQ(waveOf(engine, -7), Wave{});
  // The speech itself is still there afterwards.
  EXPECT_GT(peakOf(waveOf(engine, 5)), 4000);
}

double rmsOf(const Wave& w) {
  double energy = 0;
  for (int v : w) energy += double(v) * v;
  return std::sqrt(energy / kSpeechWaveLength);
}

long sumOf(const Wave& w) {
  long sum = 0;
  for (int v : w) sum += v;
  return sum;
}

// Every noise source, stop parts, glides, pauses and the empty syllables
// beyond the speech.
constexpr const char* kEveryKindOfWave = "She chose the judge's thick veiled hat; puffy zoo, bagged quiz? Hmm.";

TEST(SpeechRender, EveryRenderedWaveIsFreeOfDc) {
  SpeechEngine engine;
  char phonemes[kPhonemeStringSize];
  engine.speak(kEveryKindOfWave, phonemes, kPhonemeStringSize);
  ASSERT_GT(engine.waveCount(), 10 * 32);
  for (int w = 0; w < engine.waveCount() + 64; ++w)
    ASSERT_LE(std::abs(sumOf(waveOf(engine, w))), kSpeechWaveLength) << w;

  SpokenText spoken = renderText(engine, kEveryKindOfWave);
  ASSERT_TRUE(spoken.sung);
  for (int w = 0; w < spoken.sung->header.waveCount; ++w) {
    Wave wave{};
    spoken.sung->naturalWave(w, wave.data());
    ASSERT_LE(std::abs(sumOf(wave)), kSpeechWaveLength) << w;
  }
}

// A held open vowel fills the range (its peak is the text's); an S stands 10
// to 16 dB below it, loud enough to be heard as a consonant next to it.
TEST(SpeechRender, HeldVowelAndSibilantLevels) {
  SpeechEngine engine;
  engine.prepare(" SAA ");  // S takes frames 0..11, AA the rest
  const double vowel = rmsOf(waveOf(engine, 20));
  EXPECT_GT(vowel, 12000);
  EXPECT_LT(vowel, 17000);
  for (int w = 4; w < 11; ++w) {
    const double sibilant = 20 * std::log10(rmsOf(waveOf(engine, w)) / vowel);
    EXPECT_GT(sibilant, -16.0) << w;
    EXPECT_LT(sibilant, -10.0) << w;
  }
}

// Whatever the text, its loudest sample stands 1 dB below full scale: a
// whispered-looking "hush" plays as loud as an open "ah".
TEST(SpeechRender, EveryTextPeaksOneDecibelBelowFullScale) {
  constexpr int kSpeechPeak = 29205;
  for (const char* text : {"ah", "hush", "Hello world", "moo", "see"}) {
    SCOPED_TRACE(text);
    SpeechEngine engine;
    SpokenText spoken = renderText(engine, text);
    ASSERT_TRUE(spoken.sung);
    int peak = 0;
    for (int w = 0; w < spoken.sung->header.waveCount; ++w) {
      Wave sung{};
      spoken.sung->naturalWave(w, sung.data());
      peak = std::max(peak, peakOf(sung));
    }
    EXPECT_NEAR(peak, kSpeechPeak, 1);
  }
}

TEST(SpeechRender, HelloWorldGivesTheSungTableAndThePayload) {
  SpeechEngine engine;
  SpokenText spoken = renderText(engine, "Hello world");
  ASSERT_TRUE(spoken.sung);
  ASSERT_TRUE(spoken.speech);
  const Wavetable& sung = *spoken.sung;
  EXPECT_EQ(sung.header.waveCount, 96);
  EXPECT_EQ(sung.header.waveLength, 256);
  EXPECT_EQ(sung.header.flags, 0);
  EXPECT_EQ(sung.length, static_cast<unsigned>(sung.dataSize()));
  // Every wave was rendered (the levels are built from them).
  for (int w = 0; w < 96; w += 8) {
    std::vector<std::int16_t> wave(256);
    sung.naturalWave(w, wave.data());
    EXPECT_TRUE(std::any_of(wave.begin(), wave.end(), [](std::int16_t v) { return v != 0; })) << w;
  }

  const Wavetable& speech = *spoken.speech;
  EXPECT_TRUE(speech.isSpeech());
  EXPECT_EQ(speech.header.waveCount, 96);
  EXPECT_EQ(speech.header.waveLength, 256);
  EXPECT_EQ(speech.length, 4096u);
  const char* payload = reinterpret_cast<const char*>(speech.data());
  EXPECT_STREQ(payload, "Hello world");
  char phonemes[kPhonemeStringSize];
  textToPhonemes("Hello world", phonemes, kPhonemeStringSize);
  EXPECT_STREQ(payload + kSpeechPhonemeOffset, phonemes);
  EXPECT_EQ(payload[4095], 0);
  EXPECT_TRUE(std::all_of(payload + 12, payload + 2048, [](char c) { return c == 0; }));
}

TEST(SpeechRender, TextsWithoutVowelsGiveNoWavesAndLongTextsAreCut) {
  SpeechEngine engine;
  EXPECT_FALSE(renderText(engine, nullptr).sung);
  for (const char* text : {"", "hmm", "pst"}) {
    SpokenText spoken = renderText(engine, text);
    ASSERT_TRUE(spoken.sung) << text;
    EXPECT_EQ(spoken.sung->header.waveCount, 0) << text;
    EXPECT_EQ(spoken.speech->header.waveCount, 0) << text;
  }
  const std::string longText(3000, 'a');
  SpokenText spoken = renderText(engine, longText.c_str());
  ASSERT_TRUE(spoken.speech);
  const char* payload = reinterpret_cast<const char*>(spoken.speech->data());
  EXPECT_EQ(std::strlen(payload), 2047u);
  EXPECT_LE(std::strlen(payload + kSpeechPhonemeOffset), 2047u);
}

// The audio thread asks for waves while the GUI thread prepares other
// texts: every wave it gets is a whole wave of one of the texts, and the
// engine declines rather than making it wait.
TEST(SpeechRender, WavesDuringPrepareAreWholeOrDeclined) {
  const char* texts[2] = {" AA ", " IY "};
  std::array<std::vector<Wave>, 2> reference;
  for (int t = 0; t < 2; ++t) {
    SpeechEngine engine;
    engine.prepare(texts[t]);
    for (int w = 0; w < 32; ++w) reference[static_cast<std::size_t>(t)].push_back(waveOf(engine, w));
  }
  SpeechEngine engine;
  engine.prepare(texts[0]);
  std::atomic<bool> done{false};
  std::thread gui([&] {
    for (int i = 0; i < 2000; ++i) engine.prepare(texts[i % 2]);
    done = true;
  });
  int rendered = 0;
  for (int w = 0; !done || rendered < 64; w = (w + 1) % 32) {
    Wave out{};
    if (engine.waveAt(w, out.data(), 0) == 0) continue;
    ++rendered;
    const auto wi = static_cast<std::size_t>(w);
    ASSERT_TRUE(out == reference[0][wi] || out == reference[1][wi]) << w;
  }
  gui.join();
}

}  // namespace
