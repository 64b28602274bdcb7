// The preview voice playing a speech table through the speech engine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/speech/SpeechEngine.h"
#include "core/voice/PreviewEngine.h"
#include "core/voice/WaveOscillator.h"
#include "tests/core/PreviewSignals.h"

namespace {

std::vector<std::int16_t> play(const Wavetable& table, int note, SpeechEngine* speech) {
  WaveOscillator osc;
  osc.setSpeechSource(speech);
  osc.setKeytrack(1.0f);
  osc.setTravel(0.25f);
  osc.noteStart(table, note);
  return renderBlocks(osc, 1500);
}

// Voiced speech renders the same waves every time, so a speech table played
// wave by wave through the engine sounds exactly like its sung table, at
// low notes (full waves) and high ones (smaller levels) alike.
TEST(SpeechPreview, SpeechTableSoundsLikeItsSungTable) {
  SpeechEngine engine;
  engine.prepare(" LIY MAA ");
  ASSERT_EQ(engine.waveCount(), 64);
  const std::unique_ptr<Wavetable> sung = engine.renderSpeechWavetable();
  ASSERT_TRUE(sung);
  Wavetable speech;
  speech.header.flags = kFlagSpeech;
  speech.header.waveCount = 64;
  speech.header.waveLength = 256;
  ASSERT_EQ(speech.reserve(), 0);
  speech.length = kSpeechDataSize;

  for (int note : {36, 60, 96}) {
    SCOPED_TRACE(note);
    const std::vector<std::int16_t> fromSpeech = play(speech, note, &engine);
    const std::vector<std::int16_t> fromSung = play(*sung, note, nullptr);
    EXPECT_EQ(fromSpeech, fromSung);
    int peak = 0;
    for (int v : fromSpeech) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 1000);
  }
}

TEST(SpeechPreview, PreviewEnginePlaysASpeechTable) {
  SpeechEngine speechEngine;
  speechEngine.prepare(" AA ");
  auto table = std::make_unique<Wavetable>();
  table->header.flags = kFlagSpeech;
  table->header.waveCount = static_cast<std::uint16_t>(speechEngine.waveCount());
  table->header.waveLength = 256;
  ASSERT_EQ(table->reserve(), 0);
  PreviewControls controls;
  PreviewEngine engine(controls);
  engine.setWavetable(borrowed(table));
  engine.setSpeechSource(&speechEngine);
  engine.play(PREVIEW_WAVETABLE, 60);
  std::vector<std::int16_t> buffer(2048);
  int peak = 0;
  for (int i = 0; i < 20; ++i) {
    engine.render(buffer.data(), static_cast<int>(buffer.size()));
    for (int v : buffer) peak = std::max(peak, std::abs(v));
  }
  EXPECT_EQ(engine.state(), PREVIEW_WAVETABLE);
  EXPECT_GT(peak, 1000);
}

}  // namespace
