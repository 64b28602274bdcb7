// zt3-tool phonemes: English text to the phoneme string of the speech engine.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/speech/PhonemeInventory.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/TextToPhonemes.h"
#include "core/speech/UserDictionary.h"
#include "tools/zt3-tool/DictionaryOptions.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

// Joined at run time because kDictionaryOptionsUsage is a pointer, not a literal. kPhonemes keeps
// the c_str() of this string, so it must be defined above kPhonemes and never be changed.
const std::string kUsage = std::string(
                               "Usage: zt3-tool phonemes [--list] TEXT [--dictionary FILE | --no-user-dictionary]\n"
                               "       zt3-tool phonemes --batch [--dictionary FILE | --no-user-dictionary]\n\n"
                               "Prints the phoneme string for TEXT, as it is stored in a text-to-speech\n"
                               "slot (at most 2047 characters). With --list, also prints the speech\n"
                               "engine's timed list: a line \"list:\" with every entry, then one line per\n"
                               "syllable with its entries as NAME[stress]:frames (a space shows as _);\n"
                               "the frames of a syllable add up to 32. With --batch, reads one word per\n"
                               "line on standard input and prints one line per word: its phonemes without\n"
                               "the framing spaces, or an empty line when the word gives none.\n\n"
                               "Words of the user dictionary are pronounced as it says, before the letter\n"
                               "rules; to measure the rules alone, give --no-user-dictionary. Options:\n") +
                           kDictionaryOptionsUsage;
const ToolCommand kPhonemes{"phonemes", "convert English text to the phoneme string of the speech engine",
                            kUsage.c_str(), run};
const CommandRegistration kRegistration(kPhonemes);

// The returned length sets the size of the string, so the buffer is not searched for its end.
std::string phonemesOf(const std::string& text, const UserDictionary& dictionary) {
  char out[kPhonemeStringSize];
  const int length = textToPhonemes(text.c_str(), out, kPhonemeStringSize, &dictionary);
  return std::string(out, static_cast<std::size_t>(length));
}

// Words are framed by spaces in the phoneme string; one line per word carries none.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \n");
  // Nothing but spaces and newlines, or nothing at all, gives an empty string; without this test
  // substr would throw on npos.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \n") - first + 1);
}

// Writes one output line per input line, even for an empty result, so the two streams can be
// matched line by line.
int runBatch(const UserDictionary& dictionary) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string phonemes = trimmed(phonemesOf(line, dictionary));
    std::fwrite(phonemes.data(), 1, phonemes.size(), stdout);
    std::fputc('\n', stdout);
  }
  return kExitOk;
}

std::string nameOf(const PhonemeEntry& e) {
  // The leading :: picks the phoneme table of the speech core; plain kPhonemes would find this
  // file's ToolCommand.
  std::string name = ::kPhonemes[e.index].name;
  if (name == "  ") return "_";
  // One-letter names are padded with a space to two characters. "S " without stress prints as S,
  // and with stress 4 as S4.
  if (name[1] == ' ') name.resize(1);
  // Gives a single digit, which holds for stress values up to 9.
  if (e.stress != 0) name += static_cast<char>('0' + e.stress);
  return name;
}

int runList(const std::string& text, const UserDictionary& dictionary) {
  char phonemes[kPhonemeStringSize];
  SpeechEngine engine;
  // One call fills both the phoneme string and the engine's list and syllables, so it must come
  // before the reads below.
  engine.speak(text.c_str(), phonemes, kPhonemeStringSize, &dictionary);
  std::printf("%s\nlist:", phonemes);
  for (const PhonemeEntry& e : engine.list()) {
    // A negative index marks the end of the entries in use.
    if (e.index < 0) break;
    std::printf(" %s", nameOf(e).c_str());
  }
  std::printf("\n");
  for (int s = 0; s < engine.syllableCount(); ++s) {
    std::printf("syllable %d:", s + 1);
    // A syllable ends where the next one starts. For the last one this asks for
    // syllableStart(syllableCount()), which serves as the end of the list.
    for (int i = engine.syllableStart(s); i < engine.syllableStart(s + 1); ++i) {
      const PhonemeEntry& e = engine.list()[static_cast<std::size_t>(i)];
      std::printf(" %s:%d", nameOf(e).c_str(), e.length);
    }
    std::printf("\n");
  }
  return kExitOk;
}

int run(const std::vector<std::string>& arguments) {
  // A copy, since takeDictionaryOptions removes what it recognises and the caller's list is const.
  std::vector<std::string> args = arguments;
  DictionaryOptions dictionary;
  if (std::string error; !takeDictionaryOptions(args, dictionary, error)) return usageError(kPhonemes, error);
  // --list must come right before TEXT once the dictionary options are gone, so TEXT --list is
  // refused.
  const bool list = args.size() == 2 && args[0] == "--list";
  // One remaining argument is TEXT or --batch, told apart further down; a lone --list lacks its
  // TEXT.
  if (!list && (args.size() != 1 || args[0] == "--list"))
    return usageError(kPhonemes, "expected TEXT, --list TEXT or --batch");
  UserDictionary pronunciations;
  // Loaded before any text is handled, so a dictionary that fails ends the command with nothing on
  // stdout.
  if (const int status = loadDictionary("phonemes", dictionary, pronunciations); status != kExitOk) return status;
  if (list) return runList(args[1], pronunciations);
  if (args[0] == "--batch") return runBatch(pronunciations);
  std::printf("%s\n", phonemesOf(args[0], pronunciations).c_str());
  return kExitOk;
}

}  // namespace
