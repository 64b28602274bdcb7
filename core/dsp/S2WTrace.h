#pragma once
#include <cstdio>
#include <string_view>

// The trace a conversion writes as it goes: one text file per algorithm in
// the trace directory, rewritten by every conversion, so that the last
// conversion can be followed step by step. When the file cannot be opened,
// the lines go to the fallback stream instead (standard output unless the
// program chose another, or none); that is not an error.

// The room of the trace directory, in characters, before the separator.
inline constexpr std::size_t kTraceDirectoryRoom = 512;

// Sets the process-wide trace directory: at most kTraceDirectoryRoom
// characters of it, followed by a separator. The program that starts the
// conversions sets it once; until then traces go to the working directory.
// An empty directory means there is none: no trace file is written.
void setTraceDirectory(std::string_view directory);

// Sets where the lines go when no trace file can be opened; null drops them.
// A program whose standard output carries its results keeps traces off it.
void setTraceFallback(std::FILE* stream);

class S2WTrace {
 public:
  // Opens fileName in the trace directory for writing, replacing it.
  explicit S2WTrace(const char* fileName);
  S2WTrace(const S2WTrace&) = delete;
  S2WTrace& operator=(const S2WTrace&) = delete;
  // Closes the file, unless the trace went to the fallback stream.
  ~S2WTrace();

  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::FILE* file_;
  bool ownsFile_;
};
