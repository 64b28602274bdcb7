#pragma once
#include <cstdio>
#include <string_view>

// The trace a conversion writes as it goes: one text file per algorithm in
// the trace directory, rewritten by every conversion, so that the last
// conversion can be followed step by step. When the file cannot be opened,
// the lines go to standard output instead; that is not an error.

// The room of the trace directory, in characters, before the separator.
inline constexpr std::size_t kTraceDirectoryRoom = 512;

// Sets the process-wide trace directory: at most kTraceDirectoryRoom
// characters of it, followed by a separator. The program that starts the
// conversions sets it once; until then traces go to the working directory.
void setTraceDirectory(std::string_view directory);

class S2WTrace {
 public:
  // Opens fileName in the trace directory for writing, replacing it.
  explicit S2WTrace(const char* fileName);
  S2WTrace(const S2WTrace&) = delete;
  S2WTrace& operator=(const S2WTrace&) = delete;
  // Closes the file, unless the trace went to standard output.
  ~S2WTrace();

  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::FILE* file_;
};
