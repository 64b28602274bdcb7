/*
 * Builds the About box text, whose last line is the version number decoded from packed four-bit
 * digits.
 */
#include "app/AboutText.h"

std::string versionText(int version) {
  // A digit above 9 prints as two characters: 0x109 gives "1.09", but 0x10A would give "1.010".
  const auto digit = [version](int shift) { return std::to_string((version >> shift) & 0xF); };
  return digit(8) + "." + digit(4) + digit(0);
}

std::string aboutText() {
  return "Wavetables, samples and lyrics for the ZT3 module, by the ZT3 editor team.\n"
         "\n"
         "This software makes use of:\n"
         "\n"
         "RtAudio: realtime audio i/o C++ classes\n"
         "Copyright (c) 2001-2021 Gary P. Scavone\n"
         "\n"
         "RtMidi: realtime MIDI i/o C++ classes\n"
         "Copyright (c) 2003-2021 Gary P. Scavone\n"
         "\n"
         "ZT3 Wavetable Editor V" +
         versionText(kEditorVersion);
}
