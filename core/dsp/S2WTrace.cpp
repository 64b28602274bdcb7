#include "core/dsp/S2WTrace.h"

#include <cstdarg>
#include <optional>
#include <string>

namespace {
struct TraceSettings {
  // With a separator at the end; none when no folder may hold traces.
  std::optional<std::string> prefix = std::string();
  std::FILE* fallback = stdout;
};

TraceSettings& settings() {
  static TraceSettings s;
  return s;
}
}  // namespace

void setTraceDirectory(std::string_view directory) {
  // An empty name would put the traces into the root folder.
  if (directory.empty()) {
    settings().prefix.reset();
  } else {
    settings().prefix = std::string(directory.substr(0, kTraceDirectoryRoom)) + "/";
  }
}

void setTraceFallback(std::FILE* stream) { settings().fallback = stream; }

S2WTrace::S2WTrace(const char* fileName) {
  const TraceSettings& s = settings();
  file_ = s.prefix ? std::fopen((*s.prefix + fileName).c_str(), "wb") : nullptr;
  ownsFile_ = file_ != nullptr;
  if (!file_) file_ = s.fallback;
}

S2WTrace::~S2WTrace() {
  if (ownsFile_) std::fclose(file_);
}

void S2WTrace::print(const char* format, ...) {
  if (!file_) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
}
