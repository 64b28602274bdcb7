/*
 * Hands fuzz inputs to readers that take a path, through one scratch file per process that each
 * write replaces and a normal exit removes.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/fuzz/FuzzTarget.h"

std::string fuzzInputPath() {
  // Memory-backed when the system has it: inputs are written thousands of times.
  static const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  static const std::string path = (folder / ("zt3fuzz-" + std::to_string(getpid()) + ".bin")).string();
  // Registered once, after path is built, so at exit the handler runs before path is destroyed.
  static const bool cleanup = [] {
    std::atexit([] { std::remove(fuzzInputPath().c_str()); });
    return true;
  }();
  (void)cleanup;
  return path;
}

void writeFuzzInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(fuzzInputPath().c_str(), "wb");
  if (!f) std::abort();
  // Size 0 leaves an empty file.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}
