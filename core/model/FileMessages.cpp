#include "core/model/FileMessages.h"

const char* wavetableErrorMessage(int code) {
  switch (code) {
    case kWtrsCannotOpen: return "Cannot access the file !";
    case kWtrsBadFormat: return "Bad wavetable file format !";
    case kWtrsNoMemory: return "Not enough memory !";
    case kWtrsWriteFailed: return "Cannot write the file !";
    default: return nullptr;
  }
}

const char* waveErrorMessage(int code) {
  switch (code) {
    case kWavCannotOpen: return "Cannot access the file !";
    case kWavBadFormat: return "Bad wave file format !";
    case kWavNoMemory: return "Not enough memory !";
    case kWavWriteFailed: return "Cannot write the file !";
    default: return nullptr;
  }
}
