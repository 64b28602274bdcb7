// The user's own pronunciations: what they change in the phoneme string, what
// they accept, and the file that keeps them between runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/model/Wavetable.h"
#include "core/shell/UserPronunciations.h"
#include "core/speech/PhonemeInventory.h"
#include "core/speech/PhonemeList.h"
#include "core/speech/SpeechEngine.h"
#include "core/speech/SpeechPayload.h"
#include "core/speech/TextToPhonemes.h"
#include "core/speech/UserDictionary.h"
#include "tests/core/LonelyFifo.h"
#include "tests/core/TempDir.h"

namespace {

std::string phonemes(const std::string& text, const UserDictionary* dictionary) {
  char out[kPhonemeStringSize];
  const int length = textToPhonemes(text.c_str(), out, kPhonemeStringSize, dictionary);
  return std::string(out, static_cast<std::size_t>(length));
}

UserDictionary dictionaryOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
  UserDictionary d;
  for (const auto& [word, pronunciation] : entries) EXPECT_EQ(d.setPronunciation(word, pronunciation), "") << word;
  return d;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UserDictionaryText, AKnownWordIsSungAsTheDictionarySaysAndNoOtherWord) {
  const UserDictionary d = dictionaryOf({{"world", "WOH1RLD"}, {"Rock'n'roll", "RAA1KAXNROW2L"}, {"cause", "KAH1Z"}});
  struct Case {
    const char* text;
    const char* expected;  // null: exactly what the rules say
  };
  for (const Case& c : {
           Case{"Hello world", " /HEHLOW1   WOH1RLD "},
           // Any case, next to punctuation, on every line, after a digit, inside a hyphenated word.
           Case{"WORLD, World.", " WOH1RLD,   WOH1RLD. "},
           Case{"world\nworld", " WOH1RLD  \n WOH1RLD "},
           Case{"2world", "  TUW2WOH1RLD "},
           Case{"hello-world", " /HEHLOW1WOH1RLD "},
           // Quoted: the apostrophes that quote a word are not part of it.
           Case{"'world'", " WOH1RLD "},
           Case{"'cause I said", " KAH1Z   AY1   SEH1D "},
           Case{"rock'n'roll all night", " RAA1KAXNROW2L   AO1L   NAY1T "},
           // Only whole words: longer words and other words built on it stay with the rules.
           Case{"worldly", nullptr},
           Case{"world's", nullptr},
           Case{"rock and roll", nullptr},
           Case{"causes", nullptr},
       }) {
    const std::string expected = c.expected ? c.expected : phonemes(c.text, nullptr);
    EXPECT_EQ(phonemes(c.text, &d), expected) << c.text;
  }
}

TEST(UserDictionaryText, WordsThatDoNotOccurChangeNothing) {
  // The rules see every word of these texts, contexts included, as without a dictionary.
  const UserDictionary d = dictionaryOf({{"zebra", "ZIY1BRAX"}, {"o'clock", "AXKLAA1K"}, {"'n'", "N"}});
  for (const char* text :
       {"It's 10 o' clock, the 1st & 2nd of May: $5 for 24% of \"everything\"!",
        "Don't stop believin' - hold on to that feelin'.\nStreetlight people, living just to find emotion",
        "a. b, c? I'd've 'quoted' words -- and hy-phen-ated ones; 3.5 <= 7", "'''  ' ' zebras zebra's"}) {
    EXPECT_EQ(phonemes(text, &d), phonemes(text, nullptr)) << text;
    UserDictionary empty;
    EXPECT_EQ(phonemes(text, &empty), phonemes(text, nullptr)) << text;
  }
}

TEST(UserDictionaryText, LongPronunciationsStillFitThePayload) {
  std::string longest;
  while (longest.size() + 4 <= UserDictionary::kMaxPronunciationLength) longest += "LAA1";
  const UserDictionary d = dictionaryOf({{"la", longest.c_str()}});
  std::string text;
  for (int i = 0; i < 200; ++i) text += "la ";

  SpeechEngine engine;
  SpokenText spoken = renderText(engine, text.c_str(), &d);
  ASSERT_TRUE(spoken.speech);
  ASSERT_EQ(spoken.speech->length, 4096u);
  const char* payload = reinterpret_cast<const char*>(spoken.speech->data());
  EXPECT_EQ(std::string(payload), text);
  const std::string sung(payload + kSpeechPhonemeOffset);
  EXPECT_EQ(sung.size(), 2047u);  // cut as the rules' output is cut
  EXPECT_EQ(sung.substr(0, longest.size() + 1), " " + longest);
  EXPECT_EQ(sung, payloadPhonemes(text, &d));
  EXPECT_EQ(payload[4095], 0);
  EXPECT_GT(engine.waveCount(), 0);
  EXPECT_EQ(spoken.speech->header.waveCount, engine.waveCount());
}

TEST(UserDictionary, RefusesWordsAndPronunciationsItCannotUse) {
  struct Case {
    std::string word, phonemes;
    const char* message;  // a part of the refusal
  };
  UserDictionary d = dictionaryOf({{"hello", "/HEH1LOW"}});
  const std::string before = d.text();
  for (const Case& c : {
           Case{"hello", "QX", "unknown phoneme symbol 'QX'"},
           Case{"hello", "HHEH1LOW", "unknown phoneme symbol 'HH'"},
           Case{"hello", "/HEH1LOW QX JH", "unknown phoneme symbols 'QX', 'JH'"},
           Case{"hello", "AH0", "unknown phoneme symbol '0'"},
           Case{"hello", "/HEH#", "unknown phoneme symbol '#'"},
           Case{"hello", "/H\xC3\xA9", "unknown phoneme symbol '\\xC3\\xA9'"},
           // A misplaced stress digit would make the engine stop reading the whole text.
           Case{"hello", "1AH", "stress digit '1' must follow a phoneme"},
           Case{"hello", "AH .2", "stress digit '2' must follow a phoneme"},
           Case{"hello", "AH12", "one stress digit, not two"},
           Case{"hello", "  ", "the pronunciation is empty"},
           Case{"hello", std::string(256, 'S'), "longer than 255"},
           Case{"", "AH", "the word is empty"},
           Case{"two words", "AH", "not ' '"},
           Case{"r2d2", "AH", "not '2'"},
           Case{"caf\xC3\xA9", "AH", "not '\\xC3'"},
           Case{"'''", "AH", "the word has no letter"},
           Case{std::string(100, 'a'), "AH", "longer than 99"},
       }) {
    const std::string refusal = d.setPronunciation(c.word, c.phonemes);
    EXPECT_NE(refusal.find(c.message), std::string::npos) << c.word << " / " << c.phonemes << ": " << refusal;
  }
  EXPECT_EQ(d.text(), before);  // nothing refused got in or changed

  // Accepted as the engine reads it: any case, outer blanks dropped, stored in capitals.
  EXPECT_EQ(d.setPronunciation("Hello", "  /heh1low "), "");
  ASSERT_NE(d.find("HELLO"), nullptr);
  EXPECT_EQ(*d.find("hElLo"), "/HEH1LOW");
  EXPECT_EQ(d.size(), 1u);
}

TEST(UserDictionary, AcceptsEveryPhonemeOfTheInventoryAsTheEngineReadsIt) {
  std::set<std::string> names;
  for (const Phoneme& p : kPhonemes) {
    std::string name(p.name, 2);
    if (name[1] == ' ') name.resize(1);
    if (name == " ") continue;  // the space: only between other phonemes
    names.insert(name);
  }
  for (const std::string& name : names) {
    int first = 0;
    while (std::string(kPhonemes[first].name, 2) != (name.size() == 1 ? name + " " : name)) ++first;
    const std::string spoken = isPause(first) ? "AH" + name + "AH" : name + "1";
    EXPECT_EQ(UserDictionary::checkPronunciation(spoken), "") << spoken;
    PhonemeList list;
    parsePhonemes(spoken.c_str(), list);
    EXPECT_EQ(list[isPause(first) ? 1 : 0].index, first) << spoken;
  }
  // Every other printable character is refused by name.
  for (char c = '!'; c < 127; ++c) {
    if (c >= '1' && c <= '9') continue;
    bool starts = false;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const std::string& name : names) starts = starts || name[0] == upper;
    if (starts) continue;
    const std::string refusal = UserDictionary::checkPronunciation("AH" + std::string(1, c));
    EXPECT_NE(refusal.find("unknown phoneme symbol"), std::string::npos) << c << ": " << refusal;
  }
}

TEST(UserDictionary, SurvivesARestart) {
  TempDir dir;
  const std::string path = dir.file("words.txt");
  UserDictionary d = dictionaryOf({{"world", "WOH1RLD"}, {"Tomato", "TAHMAA1TOW"}, {"gone", "GAO1N"}});
  EXPECT_TRUE(d.remove("GONE"));
  EXPECT_FALSE(d.remove("gone"));
  ASSERT_EQ(d.save(path), "");

  UserDictionary again;
  const auto report = again.load(path);
  EXPECT_EQ(report.error, "");
  EXPECT_TRUE(report.problems.empty());
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again.entries()[1].word, "Tomato");
  EXPECT_EQ(again.find("gone"), nullptr);
  const std::string text = "Hello world, one tomato, gone";
  EXPECT_EQ(phonemes(text, &again), phonemes(text, &d));
  EXPECT_NE(phonemes(text, &again), phonemes(text, nullptr));
  // Writing what was read gives the same file.
  ASSERT_EQ(again.save(path + ".2"), "");
  EXPECT_EQ(fileText(path + ".2"), fileText(path));
}

TEST(UserDictionary, ReportsBadLinesByNumberLoadsTheRestAndKeepsThem) {
  TempDir dir;
  const std::string path = dir.file("words.txt");
  const std::string original =
      "\xEF\xBB\xBF# my words\r\n"  // 1: a byte-order mark and Windows line ends
      "\r\n"                        // 2
      "world\tWOH1RLD\r\n"          // 3
      "r2d2\tAA1RTUW2DIY2TUW2\r\n"  // 4: not a word
      "alone\r\n"                   // 5: no phonemes
      "hello  QX\r\n"               // 6
      "World\tWER1LD\r\n"           // 7: again
      "tomato   TAHMAA1TOW  \r\n"   // 8: spaces do as well as a tab
      "stress\t1STREHS\r\n"         // 9
      "  # indented comment\r\n"    // 10
      "last\tLAE1ST";               // 11: no line end
  std::ofstream(path, std::ios::binary) << original;

  UserDictionary d;
  const auto report = d.load(path);
  EXPECT_EQ(report.error, "");
  const std::vector<std::pair<int, std::string>> expected = {{4, "not '2'"},
                                                             {5, "no phonemes"},
                                                             {6, "unknown phoneme symbol 'QX'"},
                                                             {7, "already given on line 3"},
                                                             {9, "stress digit '1' must follow a phoneme"}};
  ASSERT_EQ(report.problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(report.problems[i].line, expected[i].first);
    EXPECT_NE(report.problems[i].message.find(expected[i].second), std::string::npos) << report.problems[i].message;
  }
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(*d.find("world"), "WOH1RLD");
  EXPECT_EQ(*d.find("tomato"), "TAHMAA1TOW");
  EXPECT_EQ(*d.find("last"), "LAE1ST");

  // A change written back loses nothing the user typed, not even the lines that could not be used.
  ASSERT_EQ(d.setPronunciation("world", "WAH1RLD"), "");
  ASSERT_EQ(d.setPronunciation("new", "NUW1"), "");
  ASSERT_EQ(d.save(path), "");
  EXPECT_EQ(fileText(path),
            "# my words\n\nworld\tWAH1RLD\nr2d2\tAA1RTUW2DIY2TUW2\nalone\nhello  QX\nWorld\tWER1LD\n"
            "tomato\tTAHMAA1TOW\nstress\t1STREHS\n  # indented comment\nlast\tLAE1ST\nnew\tNUW1\n");
}

TEST(UserDictionary, AMissingFileIsEmptyAndAnUnreadableOneIsNeverWrittenOver) {
  TempDir dir;
  UserDictionary d = dictionaryOf({{"world", "WOH1RLD"}});
  const auto missing = d.load(dir.file("none.txt"));
  EXPECT_EQ(missing.error, "");
  EXPECT_TRUE(d.empty());

  // A folder where the file should be: reported, and a save there refused.
  const std::string folder = dir.file("folder");
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/inside") << "x";
  const auto unreadable = d.load(folder);
  EXPECT_NE(unreadable.error.find("not a regular file"), std::string::npos) << unreadable.error;
  ASSERT_EQ(d.setPronunciation("world", "WOH1RLD"), "");
  EXPECT_NE(d.save(folder).find("not saved"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder + "/inside"));

  // A pipe named as the dictionary is refused at once, not waited on.
  LonelyFifo fifo(dir.file("fifo"));
  ASSERT_TRUE(fifo.made());
  std::string error;
  const auto outcome = fifo.readWithin(std::chrono::seconds(10), [&] {
    error = d.load(fifo.path()).error;
    return 0;
  });
  EXPECT_TRUE(outcome.inTime);
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  // A file too big to be a dictionary is refused whole.
  const std::string big = dir.file("big.txt");
  std::ofstream(big) << std::string(UserDictionary::kMaxFileSize + 1, '#');
  EXPECT_NE(d.load(big).error.find("larger than"), std::string::npos);
  EXPECT_TRUE(d.empty());
}

// Sets or clears a variable for the scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserPronunciations, APronunciationSetInTheEditorIsThereAfterARestart) {
  TempDir dir;
  ScopedVariable config("XDG_CONFIG_HOME", dir.path());
  const std::string path = dir.file("Korvane/ZT3 User Dictionary.txt");
  ASSERT_EQ(UserPronunciations::defaultPath(), path);
  const std::string text = "Hello world";
  {
    UserPronunciations words;
    EXPECT_EQ(words.load().error, "");
    const auto before = words.snapshot();
    EXPECT_EQ(words.phonemesOf(text), phonemes(text, nullptr));
    ASSERT_EQ(words.pronounce("world", "WOH1RLD"), "");
    EXPECT_EQ(words.phonemesOf(text), " /HEHLOW1   WOH1RLD ");
    // A render that started before the change keeps the dictionary it started with.
    EXPECT_TRUE(before->empty());
    EXPECT_EQ(words.pronounce("world", "WOH1RLD QX"), "unknown phoneme symbol 'QX'");
    ASSERT_EQ(words.pronounce("hello", "/HEH1LOW"), "");
  }
  UserPronunciations restarted;
  EXPECT_EQ(restarted.load().error, "");
  EXPECT_EQ(restarted.phonemesOf(text), " /HEH1LOW   WOH1RLD ");
  ASSERT_EQ(restarted.forget("hello"), "");
  EXPECT_EQ(restarted.forget("never there"), "");

  UserPronunciations again;
  again.load();
  EXPECT_EQ(again.phonemesOf(text), " /HEHLOW1   WOH1RLD ");
  // What the line under the lyrics shows is what the payload holds.
  SpeechEngine engine;
  SpokenText spoken = renderText(engine, text.c_str(), again.snapshot().get());
  ASSERT_TRUE(spoken.speech);
  EXPECT_STREQ(reinterpret_cast<const char*>(spoken.speech->data()) + kSpeechPhonemeOffset,
               again.phonemesOf(text).c_str());
}

TEST(UserPronunciations, AChangeThatCannotBeSavedIsNotMade) {
  TempDir dir;
  UserPronunciations words(dir.file("folder/words.txt"));
  EXPECT_EQ(words.load().error, "");
  // The dictionary's folder turns out to be a file: nothing can be written under it.
  std::ofstream(dir.file("folder")) << "x";
  EXPECT_NE(words.pronounce("world", "WOH1RLD").find("cannot write"), std::string::npos);
  EXPECT_TRUE(words.snapshot()->empty());
  EXPECT_EQ(words.phonemesOf("world"), phonemes("world", nullptr));
}

}  // namespace
