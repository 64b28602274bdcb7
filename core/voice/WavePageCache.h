#pragma once
#include <array>
#include <cstdint>

class SpeechWaveSource;
class Wavetable;

// The wave oscillator's cache of eight pages, each holding one level of one
// wave. Grains read pages, never the table, so a page is copied once and then
// shared by every grain that plays it. Audio thread only.
//
// Each page has a state word: bit 31 load pending, bit 30 invalid (left from
// another note), bits 16..29 the number of block snapshots that chose the
// page and are not yet used, bits 0..15 the number of grains reading it.
class WavePageCache {
 public:
  static constexpr int kPageCount = 8;
  static constexpr int kPageSize = 1024;
  static constexpr std::uint32_t kLoadPending = 1u << 31;
  static constexpr std::uint32_t kInvalid = 1u << 30;
  static constexpr std::uint32_t kBlockCountOne = 1u << 16;
  static constexpr std::uint32_t kBlockCountMask = 0x3FFFu << 16;
  static constexpr std::uint32_t kGrainCountMask = 0xFFFFu;

  // The table that later loads copy from, and the renderer of speech pages.
  void setTable(const Wavetable* table) { table_ = table; }
  void setSpeechSource(SpeechWaveSource* speech) { speech_ = speech; }

  // Marks every page invalid: a new note never reads another table's pages.
  void invalidateAll();
  // Completes the pending loads: mirrors half waves, asks the speech
  // renderer for speech pages (which may take several blocks).
  void finishLoads();
  // The page for level `level` of wave `wave`, counted as chosen by one more
  // block: a page that holds or is loading it, else a free page loaded with
  // it, else the page chosen last.
  int choose(int wave, int level);
  // A block that chose the page has been used.
  void releaseBlock(int page) { pages_[page].state -= kBlockCountOne; }
  void addGrain(int page) { ++pages_[page].state; }
  void releaseGrain(int page) { --pages_[page].state; }
  bool isLoading(int page) const { return (pages_[page].state & kLoadPending) != 0; }
  const std::int16_t* samples(int page) const { return pages_[page].samples.data(); }
  std::uint32_t state(int page) const { return pages_[page].state; }

 private:
  struct LoadRequest {
    int wave = 0;
    int level = 0;
    int count = 0;        // samples copied (half-wave tables: the half to mirror)
    int symmetry = 0;     // of the table copied from, which may be gone when the load finishes
    bool render = false;  // a speech page, made by the speech renderer
  };
  struct Page {
    std::array<std::int16_t, kPageSize> samples{};
    std::uint32_t state = 0;
    int heldTag = -1;
    int requestedTag = -1;
    LoadRequest request;
  };

  static int tagOf(int wave, int level) { return (wave << 8) | level; }
  void requestLoad(Page& page, int wave, int level);
  // Free: not loading, read by no grain and chosen by no pending block. The
  // block count matters: a page chosen for the next block's grains must not
  // be refilled with another wave before those grains start.
  static bool isFree(const Page& page) {
    return (page.state & (kLoadPending | kBlockCountMask | kGrainCountMask)) == 0;
  }

  std::array<Page, kPageCount> pages_{};
  const Wavetable* table_ = nullptr;
  SpeechWaveSource* speech_ = nullptr;
  int lastChosen_ = 0;
};
