/*
 * Draws a progress bar on stderr and fits status and error lines around it. draw() returns to the
 * line's start and leaves the cursor there, so other output first calls endLine(), which adds a
 * newline only when midLine_ is set. drawn_ holds the last percentage drawn, or -1 to make the
 * next update draw.
 */
#include "tools/zt3-tool/ProgressBar.h"

#include <cstdio>

namespace {
constexpr int kBarWidth = 40;
}

void ProgressBar::endLine() {
  if (midLine_) std::fputc('\n', stderr);
  midLine_ = false;
}

void ProgressBar::logError(const char*, int, const char* function, const std::string& text) {
  endLine();
  std::fprintf(stderr, "Error: %s (%s)\n", text.c_str(), function);
  drawn_ = -1;
}

void ProgressBar::setStatus(const std::string& text) {
  // "Ready" closes every transfer; the finished bar says as much.
  if (text == "Ready") return;
  endLine();
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ProgressBar::showProgress(bool shown) {
  if (shown_ && !shown) {
    if (drawn_ >= 0) draw(100);
    endLine();
  }
  shown_ = shown;
  drawn_ = -1;
}

void ProgressBar::setProgress(int percent) {
  if (shown_ && percent != drawn_) draw(percent);
}

void ProgressBar::breakLine() {
  endLine();
  drawn_ = -1;
}

void ProgressBar::draw(int percent) {
  // Rounds down: 33 percent fills 13 of 40 cells. percent has to lie in 0..100 to keep both counts
  // non-negative.
  const int filled = percent * kBarWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), percent);
  std::fflush(stderr);
  midLine_ = true;
  drawn_ = percent;
}
