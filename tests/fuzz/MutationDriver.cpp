// Randomized mutation testing for the fuzz targets, without libFuzzer: start
// from the target's seeds, apply random byte edits, run the target under the
// sanitizers. Deterministic for a given --seed.
//   NAME-mutate [--iterations N] [--seconds T] [--seed S]
// Stops after N inputs or T seconds, whichever comes first.
//   NAME-mutate --write-seeds DIR    (the seed corpus for libFuzzer)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "tests/fuzz/FuzzTarget.h"

namespace {

void mutate(std::vector<std::uint8_t>& input, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const std::size_t size = input.size();
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (size) input[rng() % size] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (size) input[rng() % size] = static_cast<std::uint8_t>(rng());
        break;
      case 2: {  // interesting 32-bit value at a 4-aligned offset (sizes, counts, offsets)
        static const std::uint32_t values[] = {0,          1,          7,          8,          31,  32,  87, 88,
                                               1024,       1025,       4096,       4097,       0x7F, 0x80, 0xFF,
                                               0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x7F800000};
        if (size >= 4) {
          const std::size_t at = (rng() % (size / 4)) * 4;
          const std::uint32_t v = values[rng() % (sizeof values / sizeof values[0])];
          std::memcpy(input.data() + at, &v, 4);
        }
        break;
      }
      case 3:  // truncate
        if (size) input.resize(rng() % size);
        break;
      case 4:  // append random bytes
        for (int i = 0, n = 1 + static_cast<int>(rng() % 16); i < n; ++i) input.push_back(static_cast<std::uint8_t>(rng()));
        break;
      case 5: {  // duplicate a slice
        if (size >= 2) {
          const std::size_t from = rng() % size;
          const std::size_t len = 1 + rng() % std::min<std::size_t>(64, size - from);
          std::vector<std::uint8_t> slice(input.begin() + static_cast<long>(from),
                                          input.begin() + static_cast<long>(from + len));
          input.insert(input.begin() + static_cast<long>(rng() % size), slice.begin(), slice.end());
        }
        break;
      }
      default:  // erase a slice
        if (size >= 2) {
          const std::size_t from = rng() % size;
          const std::size_t len = 1 + rng() % std::min<std::size_t>(64, size - from);
          input.erase(input.begin() + static_cast<long>(from), input.begin() + static_cast<long>(from + len));
        }
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long iterations = 10000;
  double seconds = 1e9;
  unsigned seed = 12345;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--iterations" && i + 1 < argc) {
      iterations = std::stol(argv[++i]);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::stod(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::stoul(argv[++i]));
    } else if (arg == "--write-seeds" && i + 1 < argc) {
      const std::string dir = argv[++i];
      int n = 0;
      for (const auto& s : fuzzSeeds()) {
        std::ofstream(dir + "/seed" + std::to_string(n++), std::ios::binary)
            .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
      }
      return 0;
    } else {
      std::fprintf(stderr, "usage: %s [--iterations N] [--seconds T] [--seed S] | --write-seeds DIR\n", argv[0]);
      return 2;
    }
  }
  const auto seeds = fuzzSeeds();
  if (seeds.empty()) return 1;
  std::mt19937 rng(seed);
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long done = 0;
  for (; done < iterations && std::chrono::steady_clock::now() < deadline; ++done) {
    auto input = seeds[static_cast<std::size_t>(done) % seeds.size()];
    mutate(input, rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%ld mutated inputs, no fault\n", done);
  return 0;
}
