/*
 * Turns result codes into fixed texts and builds the one warning that carries numbers. The two
 * code families number their failures differently, so a code must go to its own function: 3 is a
 * bad format for wavetables but a lack of memory for WAV files.
 */
#include "core/model/FileMessages.h"

namespace {
constexpr const char* kNotRegularMessage = "This is not a regular file (a folder, a pipe or a device) !";
}  // namespace

const char* wavetableErrorMessage(int code) {
  switch (code) {
    case kWtrsCannotOpen: return "Cannot access the file !";
    case kWtrsBadFormat: return "Bad wavetable file format !";
    case kWtrsNoMemory: return "Not enough memory !";
    case kWtrsWriteFailed: return "Cannot write the file !";
    case kWtrsNotRegular: return kNotRegularMessage;
    // Success, kWtrsNoPath and unknown codes have no text, so callers must test for null.
    default: return nullptr;
  }
}

const char* waveErrorMessage(int code) {
  switch (code) {
    case kWavCannotOpen: return "Cannot access the file !";
    case kWavBadFormat: return "Bad wave file format !";
    case kWavNoMemory: return "Not enough memory !";
    case kWavWriteFailed: return "Cannot write the file !";
    case kWavNotRegular: return kNotRegularMessage;
    default: return nullptr;
  }
}

std::string shortWavetableWarning(int missing, int count) {
  return "The file ends early: " + std::to_string(missing) + " of its " + std::to_string(count) +
         " waves are missing and were filled with silence.";
}
