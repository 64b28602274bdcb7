// The audio thread must never wait for the memory allocator: every operator
// new of this test binary is counted while render() runs, for every source,
// note starts and speech pages included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/model/Sample.h"
#include "core/speech/SpeechWaveSource.h"
#include "core/voice/PreviewEngine.h"
#include "tests/core/PreviewSignals.h"

namespace {
// Replaces the global operator new and delete of the whole binary so that heap use can be counted,
// then runs PreviewEngine::render() under that count. The replacements pass through to malloc and
// free, and add to a shared counter only while a flag is up. The tests raise the flag just around
// the code being measured and compare the counter before and after, so setup and gtest's own
// allocations stay out of the result. One test shows that the counter reacts at all, which gives
// the zero expected by the other its meaning.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load()) ++allocations;
  // malloc(0) may return null, which would look like a failure here, so a request for 0 bytes asks
  // for 1.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms report failure by returning null, so they count for themselves instead of
// calling allocate(), which throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load()) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load()) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A compiler may drop a new expression whose result goes unused; storing the pointer outside the
// test function gives the allocation a visible use.
std::vector<int>* escaped = nullptr;

TEST(PreviewEngine, TheAllocationCounterSeesAllocations) {
  // Without this the zero below could mean a hook that never runs (a
  // sanitizer's operator new, say).
  const int before = allocations.load();
  counting = true;
  escaped = new std::vector<int>(16);
  counting = false;
  delete escaped;
  EXPECT_GE(allocations.load() - before, 1);
}

class SpeechDouble : public SpeechWaveSource {
 public:
  int calls = 0;
  int waveAt(int wave, std::int16_t* page, int) override {
    for (int k = 0; k < 256; ++k) page[k] = static_cast<std::int16_t>((k * 97 + wave) & 0x3FFF);
    // Alternates between 1 and 0, starting with 1, so render() meets both results.
    return ++calls % 2;
  }
};

TEST(PreviewEngine, RenderAllocatesNothing) {
  std::unique_ptr<Sample> sample = std::make_unique<Sample>();
  sample->format = Sample::kFormatInt16;
  sample->channelCount = 1;
  sample->length = 44100;
  ASSERT_EQ(sample->allocate(), 0);
  for (int i = 0; i < sample->length; ++i) sample->channel16(0)[i] = static_cast<std::int16_t>((i * 37) % 20000);
  std::unique_ptr<Wavetable> table = sineWavetable(64, 256, 30000.0, [](int b) { return b % 7 + 1; });
  auto speech = std::make_unique<Wavetable>();
  speech->header.waveCount = 64;
  speech->header.waveLength = 256;
  speech->header.flags = kFlagSpeech;
  PreviewControls controls;
  controls.travel = 0.7f;
  controls.loop = true;
  controls.startMarker = 10;
  controls.endMarker = 30000;
  PreviewEngine engine(controls);
  engine.setSample(borrowed(sample));
  engine.setWavetable(borrowed(table));
  SpeechDouble speechSource;
  engine.setSpeechSource(&speechSource);
  std::vector<std::int16_t> buffer(2 * 1024);
  const int before = allocations.load();

  // Only render() runs with the flag up; play() and the setters are called while it is down.
  const auto renderBuffers = [&](int n) {
    counting = true;
    for (int i = 0; i < n; ++i) engine.render(buffer.data(), static_cast<int>(buffer.size()));
    counting = false;
  };
  int started = 0;
  for (const int source : {PREVIEW_WAVETABLE, PREVIEW_SAMPLE, PREVIEW_SINE}) {
    for (const int note : {24, 60, 108}) {
      for (const int quality : {0, 1, 2}) {
        controls.quality = quality;
        // Qualities 0, 1 and 2 give about -0.4, 0 and 0.4.
        controls.spectrum = quality * 0.4f - 0.4f;
        engine.play(source, note);
        renderBuffers(12);
        // Adds 1 if the source is still playing after its 12 buffers.
        started += engine.state() == source;
      }
    }
  }
  // The speech seam renders pages on the audio thread too; taking the new
  // snapshot allocates nothing either.
  engine.setWavetable(borrowed(speech));
  engine.play(PREVIEW_WAVETABLE, 60);
  renderBuffers(12);
  started += engine.state() == PREVIEW_WAVETABLE;
  EXPECT_GT(speechSource.calls, 0);
  // 3 sources, 3 notes and 3 qualities make 27 starts, and the speech start is the 28th.
  EXPECT_EQ(started, 28) << "every start must have played, or the count proves nothing";
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
