/*
 * Prints a transfer error on stderr, followed by its place in the source.
 */
#include "core/device/TransferSink.h"

#include <cstdio>

void TransferSink::logError(const char* file, int line, const char* function, const std::string& text) {
  std::fprintf(stderr, "Error: %s (%s:%d, %s)\n", text.c_str(), file, line, function);
}
