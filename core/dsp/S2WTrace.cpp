#include "core/dsp/S2WTrace.h"

#include <cstdarg>
#include <string>

namespace {
std::string& traceDirectory() {
  static std::string directory;
  return directory;
}
}  // namespace

void setTraceDirectory(std::string_view directory) {
  traceDirectory() = std::string(directory.substr(0, kTraceDirectoryRoom)) + "/";
}

S2WTrace::S2WTrace(const char* fileName) {
  file_ = std::fopen((traceDirectory() + fileName).c_str(), "wb");
  if (!file_) file_ = stdout;
}

S2WTrace::~S2WTrace() {
  if (file_ != stdout) std::fclose(file_);
}

void S2WTrace::print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
}
