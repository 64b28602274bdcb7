// zt3-tool speak: the sung wavetable, the speech table and a spoken rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "core/model/Sample.h"
#include "core/model/Wavetable.h"
#include "core/speech/TextToPhonemes.h"
#include "tests/core/TempDir.h"
#include "tests/tools/RunTool.h"

namespace {

// Each test gets a new fixture, so config_ points XDG_CONFIG_HOME at an empty folder before the
// body runs and restores it afterwards. The tool is started through std::system and inherits that
// setting.
class SpeakCommand : public ::testing::Test {
 protected:
  ScopedConfigHome config_;
};

// A failed read is recorded without ending the test, since gtest's ASSERT macros need a function
// returning void. The caller gets a table object either way.
std::unique_ptr<Wavetable> readTable(const std::string& path) {
  auto table = std::make_unique<Wavetable>(path);
  EXPECT_EQ(table->readWtrs(), 0) << path;
  return table;
}

TEST_F(SpeakCommand, WritesTheSungTableThePayloadAndASpokenRendering) {
  TempDir dir;
  const std::string sungPath = dir.file("hello.wtrs"), speechPath = dir.file("speech.wtrs"),
                    wavPath = dir.file("hello.wav");
  const ToolRun run = runTool(
      {"speak", "Hello world, how are you", sungPath, "--payload", speechPath, "--wav", wavPath, "--note", "48"});
  ASSERT_EQ(run.status, 0) << run.err;

  const auto sung = readTable(sungPath);
  // The name holds the first 16 characters of the 24-character text, which here end just after
  // "how".
  EXPECT_STREQ(sung->nameString(), "Hello world, how");
  EXPECT_FALSE(sung->isSpeech());
  EXPECT_EQ(sung->header.waveLength, 256);
  const int waves = sung->header.waveCount;
  // At least 160 waves, in whole groups of 32.
  EXPECT_GE(waves, 5 * 32);
  EXPECT_EQ(waves % 32, 0);

  const auto speech = readTable(speechPath);
  EXPECT_TRUE(speech->isSpeech());
  EXPECT_STREQ(speech->nameString(), "Hello world, how");
  EXPECT_EQ(speech->header.waveCount, waves);
  // The payload is two null-terminated strings at fixed places: the text at byte 0 and its
  // phonemes at byte 2048.
  ASSERT_EQ(speech->length, 4096u);
  const char* payload = reinterpret_cast<const char*>(speech->data());
  EXPECT_STREQ(payload, "Hello world, how are you");
  // The expected phonemes are computed in this process without a dictionary. They can match the
  // tool's only because the fixture's data directory is empty.
  char phonemes[kPhonemeStringSize];
  textToPhonemes("Hello world, how are you", phonemes, kPhonemeStringSize);
  EXPECT_STREQ(payload + 2048, phonemes);

  // Once through the table at 150 waves a second, then the release.
  Sample wav(wavPath);
  ASSERT_EQ(wav.readWav(), 0);
  EXPECT_EQ(wav.sampleRate, 44100);
  // 44100 / 150 = 294 frames for each wave, so 160 waves would hold for 47040 frames. The file may
  // run 2048 to 5120 frames past that.
  const int held = waves * 294;
  EXPECT_GE(wav.length, held + 2048);
  EXPECT_LE(wav.length, held + 2 * 2048 + 1024);
  int peak = 0;
  for (int i = 0; i < held; ++i) peak = std::max(peak, std::abs(int{wav.channel16(0)[i]}));
  EXPECT_GT(peak, 2000);
}

// Returns a copy of the samples, which outlives the local Sample.
std::vector<std::int16_t> leftChannel(const std::string& path) {
  Sample wav(path);
  EXPECT_EQ(wav.readWav(), 0) << path;
  return {wav.channel16(0), wav.channel16(0) + wav.length};
}

// The spectral centroid below 5 kHz of 4096 frames from the middle of a
// rendering, by a plain Hann-windowed DFT.
double centroidHz(const std::vector<std::int16_t>& sound) {
  constexpr int kFrames = 4096;
  // Centres the window: 10000 frames give a start of 2952. The sound needs at least 4096 frames,
  // because this subtraction is unsigned and would wrap.
  const std::size_t from = sound.size() / 2 - kFrames / 2;
  double weighted = 0, total = 0;
  // Bins are 44100 / 4096, about 10.77 Hz, apart. Starting at 1 leaves out the constant offset,
  // and the last bin taken is 464, near 4996 Hz.
  for (int k = 1; k * 44100.0 / kFrames < 5000.0; ++k) {
    double re = 0, im = 0;
    for (int t = 0; t < kFrames; ++t) {
      // The window fades both ends to zero, so a harmonic lying between two bins does not smear
      // across the range and shift the centroid.
      const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / kFrames);
      const double phase = 2 * std::numbers::pi * k * t / kFrames;
      re += w * sound[from + static_cast<std::size_t>(t)] * std::cos(phase);
      im -= w * sound[from + static_cast<std::size_t>(t)] * std::sin(phase);
    }
    const double magnitude = std::sqrt(re * re + im * im);
    weighted += magnitude * k * 44100.0 / kFrames;
    total += magnitude;
  }
  // Silence gives 0 / 0, a NaN, which EXPECT_NEAR rejects.
  return weighted / total;
}

// Formant values are hertz at a 170.67 Hz wave: the rendering holds the
// waves at that rate whatever the note, and sings at note 45 unless told
// otherwise; every sung table plays at the same level.
TEST_F(SpeakCommand, SpeaksAtNote45WithTheFormantsInPlaceAndAtOneLevel) {
  TempDir dir;
  const std::string table = dir.file("good.wtrs");
  for (const auto& [name, note] :
       {std::pair<const char*, const char*>{"default.wav", nullptr}, {"45.wav", "45"}, {"57.wav", "57"}}) {
    std::vector<std::string> args = {"speak", "good day", table, "--wav", dir.file(name)};
    // The null entry leaves --note out, so that run shows the tool's default.
    if (note) args.insert(args.end(), {"--note", note});
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const auto spoken = leftChannel(dir.file("default.wav"));
  // Sample-for-sample equality also needs the rendering to be repeatable. The difference at note
  // 57 shows that --note has an effect at all.
  EXPECT_EQ(spoken, leftChannel(dir.file("45.wav")));
  EXPECT_NE(spoken, leftChannel(dir.file("57.wav")));

  // An octave up the vowel keeps its formants: had they followed the note,
  // the centroid would double.
  for (const char* note : {"45", "57"}) {
    const std::string wav = dir.file(std::string("ah") + note + ".wav");
    ASSERT_EQ(runTool({"speak", "ah", table, "--wav", wav, "--note", note}).status, 0);
  }
  const double low = centroidHz(leftChannel(dir.file("ah45.wav")));
  const double high = centroidHz(leftChannel(dir.file("ah57.wav")));
  // Notes 45 and 57 are 110 and 220 Hz. The harmonics lie twice as far apart and sample the same
  // formants at other points, hence the tolerance of 0.15.
  EXPECT_NEAR(high / low, 1.0, 0.15) << low << " Hz at note 45, " << high << " Hz at note 57";

  // A quiet text and a loud one come out with the same peak.
  const auto peakOfText = [&](const char* text) {
    // Each call overwrites level.wav and reads it back before the next one runs.
    const std::string wav = dir.file("level.wav");
    EXPECT_EQ(runTool({"speak", text, table, "--wav", wav}).status, 0) << text;
    int peak = 0;
    for (int v : leftChannel(wav)) peak = std::max(peak, std::abs(v));
    return peak;
  };
  const int loud = peakOfText("ah"), quiet = peakOfText("hush");
  // Without this floor, two nearly silent renderings would pass the comparison below.
  EXPECT_GT(loud, 6000);
  EXPECT_NEAR(quiet, loud, loud / 5);
}

TEST_F(SpeakCommand, RefusesTextsWithoutVowelsAndBadArguments) {
  TempDir dir;
  const std::string out = dir.file("out.wtrs");
  // Status 1 means a well-formed command that could not be carried out; 2 means the command line
  // itself was wrong.
  const ToolRun none = runTool({"speak", "hmm", out});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no vowels"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(out));

  EXPECT_EQ(runTool({"speak", "Hello"}).status, 2);
  EXPECT_EQ(runTool({"speak", "Hello", out, "--note", "128"}).status, 2);
  EXPECT_EQ(runTool({"speak", "Hello", out, "--wav"}).status, 2);
  EXPECT_EQ(runTool({"speak", "Hello", out, "--loud", "yes"}).status, 2);
  // The arguments are valid but the folder does not exist, so this is status 1 and not a usage
  // error.
  EXPECT_EQ(runTool({"speak", "Hello", dir.file("missing/out.wtrs")}).status, 1);
}

TEST_F(SpeakCommand, ThePayloadCarriesTheUserPronunciations) {
  // ScopedConfigHome only names this directory; it has to exist before the dictionary can be
  // written.
  std::filesystem::create_directories(config_.dataDirectory());
  // The temporary stream closes at the end of the statement, so the whole entry is on disk before
  // the tool starts.
  std::ofstream(config_.dataDirectory() + "/ZT3 User Dictionary.txt") << "world\tWOH1RLD\n";
  TempDir dir;
  const auto payloadPhonemes = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {"speak", "Hello world", dir.file("sung.wtrs"), "--payload",
                                     dir.file("speech.wtrs")};
    args.insert(args.end(), options.begin(), options.end());
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto speech = readTable(dir.file("speech.wtrs"));
    EXPECT_EQ(speech->length, 4096u);
    const char* payload = reinterpret_cast<const char*>(speech->data());
    EXPECT_STREQ(payload, "Hello world");
    // Copies the phonemes up to their null, as the table is freed on return.
    return std::string(payload + 2048);
  };
  EXPECT_EQ(payloadPhonemes({}), " /HEHLOW1   WOH1RLD ");
  char rules[kPhonemeStringSize];
  textToPhonemes("Hello world", rules, kPhonemeStringSize);
  // The dictionary file is still in place, so only the option can bring back the plain result for
  // "world".
  EXPECT_EQ(payloadPhonemes({"--no-user-dictionary"}), rules);
}

}  // namespace
