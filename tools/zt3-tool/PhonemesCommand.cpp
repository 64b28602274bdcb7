// zt3-tool phonemes: English text to the phoneme string of the speech engine.
#include <cstdio>
#include <iostream>
#include <string>

#include "speech/TextToPhonemes.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

const ToolCommand kPhonemes{"phonemes", "convert English text to the phoneme string of the speech engine",
                            "Usage: zt3-tool phonemes TEXT\n"
                            "       zt3-tool phonemes --batch\n\n"
                            "Prints the phoneme string for TEXT, as it is stored in a text-to-speech\n"
                            "slot (at most 2047 characters). With --batch, reads one word per line on\n"
                            "standard input and prints one line per word: its phonemes without the\n"
                            "framing spaces, or an empty line when the word gives none.\n",
                            run};
const CommandRegistration kRegistration(kPhonemes);

std::string phonemesOf(const std::string& text) {
  char out[kPhonemeStringSize];
  const int length = textToPhonemes(text.c_str(), out, kPhonemeStringSize);
  return std::string(out, static_cast<std::size_t>(length));
}

// Words are framed by spaces in the phoneme string; one line per word carries none.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \n") - first + 1);
}

int runBatch() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string phonemes = trimmed(phonemesOf(line));
    std::fwrite(phonemes.data(), 1, phonemes.size(), stdout);
    std::fputc('\n', stdout);
  }
  return kExitOk;
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) return usageError(kPhonemes, "expected TEXT or --batch");
  if (args[0] == "--batch") return runBatch();
  std::printf("%s\n", phonemesOf(args[0]).c_str());
  return kExitOk;
}

}  // namespace
