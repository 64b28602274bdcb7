// Text to phoneme string: word cutting, separators, capacity, and the rule set.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/speech/SpeechRules.h"
#include "core/speech/TextToPhonemes.h"

namespace {

std::string phonemes(const std::string& text, int size = kPhonemeStringSize) {
  std::vector<char> out(static_cast<std::size_t>(size) + 1, '#');
  const int length = textToPhonemes(text.c_str(), out.data(), size);
  EXPECT_EQ(out[static_cast<std::size_t>(length)], '\0');
  return std::string(out.data(), static_cast<std::size_t>(length));
}

std::string word(const std::string& framed) {
  char out[512];
  const int length = applyRules(framed.c_str(), out, sizeof out);
  return std::string(out, static_cast<std::size_t>(length));
}

TEST(TextToPhonemes, SpacesAndCaseDoNotChangeTheString) {
  EXPECT_EQ(phonemes("Hello world"), " /HEHLOW1   WER1LD ");
  EXPECT_EQ(phonemes("HELLO   WORLD"), phonemes("Hello world"));
}

TEST(TextToPhonemes, EmptyTextGivesEmptyString) {
  EXPECT_EQ(phonemes(""), "");
  EXPECT_EQ(phonemes("anything", 1), "");
}

TEST(TextToPhonemes, NumbersAndSymbols) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c : {Case{"24%", "  TUW2 FOH2R PERSEH2NT "}, Case{"1st", " FER2ST "}, Case{"10th", " TEH2NTH "},
                        // Only some ordinals are known: 12th is two digits and a TH.
                        Case{"12th", "  WAH2N TUW2TH "}, Case{"$5", "  DAA2LER FAY2V "}, Case{"&", "  AEND "},
                        Case{"3.5", "  THRIY2 POYNT FAY2V "}, Case{"end.", " EHND. "}})
    EXPECT_EQ(phonemes(c.text), c.expected) << c.text;
}

TEST(TextToPhonemes, LetterAAloneWithAPeriodAndAtTheEnd) {
  EXPECT_EQ(phonemes("A"), " AE1 ");
  EXPECT_EQ(phonemes("A."), " EY1  ");
  EXPECT_EQ(phonemes("soda").substr(phonemes("soda").size() - 4), "UH1 ");
}

TEST(TextToPhonemes, LongWordIsCutAfter99Letters) {
  std::string letters;
  for (int i = 0; i < 150; ++i) letters += "TAP"[i % 3];
  const std::string first = word(" " + letters.substr(0, 99) + " ");
  const std::string rest = word(" " + letters.substr(99) + " ");
  EXPECT_EQ(phonemes(letters), first + " " + rest);
  // Cut at exactly 99 letters: a 99-letter word stays whole.
  EXPECT_EQ(phonemes(letters.substr(0, 99)), first);
}

TEST(TextToPhonemes, CharactersOutsideTheTableDisappear) {
  EXPECT_EQ(phonemes("caf\xC3\xA9"), phonemes("caf"));
  EXPECT_EQ(phonemes("(hello)[]{}"), phonemes("hello"));
  EXPECT_EQ(phonemes("he\x01ll\x7Fo~"), phonemes("hello"));
  // A tab is dropped too, so it joins the words on either side.
  EXPECT_EQ(phonemes("hello\tworld"), phonemes("helloworld"));
}

TEST(TextToPhonemes, LineFeedFollowsTheWordThatEndsALine) {
  EXPECT_EQ(phonemes("one\ntwo"), " WAH1N  \n TUW1 ");
  EXPECT_EQ(phonemes("one \ntwo"), " WAH1N     \n TUW1 ");
  // The line feed of the last line is the last separator.
  EXPECT_EQ(phonemes("one\n"), " WAH1N  ");
}

TEST(TextToPhonemes, OutputIsCutAtTheCapacity) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "hello world\n";
  const std::string whole = phonemes(text, 100000);
  ASSERT_GT(whole.size(), 2047u);
  for (int size : {kPhonemeStringSize, 1000, 37, 2}) {
    // The word that reaches the capacity keeps room for one separator after it.
    const std::string cut = phonemes(text, size);
    ASSERT_EQ(cut.size(), static_cast<std::size_t>(size - 1)) << size;
    EXPECT_TRUE(whole.starts_with(cut.substr(0, cut.size() - 1))) << size;
    EXPECT_EQ(cut.back(), ' ') << size;
  }
}

TEST(ApplyRules, CapacityDropsOutputButNotTheReturnedCount) {
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(applyRules(" HELLO ", out, 4), 3);
  EXPECT_EQ(std::string(out), " /H");
  EXPECT_EQ(applyRules(" HELLO ", out, 0), 0);
}

// Phoneme names the speech engine knows; a rule that writes anything else
// would be spoken as garbage.
constexpr std::string_view kPhonemeNames[] = {"EY", "AY", "OY", "AW", "OW", "UW", "AR", "AE", "IY", "ER", "AO",
                                              "UX", "UH", "AH", "AA", "OH", "AX", "IX", "IH", "EH", "DH", "ZH",
                                              "CH", "SH", "NX", "TH", "/H", "V",  "Z",  "J",  "L",  "R",  "W",
                                              "Y",  "P",  "T",  "K",  "B",  "D",  "G",  "M",  "N",  "F",  "S"};

bool readsAsPhonemes(std::string_view out) {
  while (!out.empty()) {
    if (std::string_view(" ,.?-12").find(out.front()) != std::string_view::npos) {
      out.remove_prefix(1);
      continue;
    }
    bool found = false;
    for (auto name : kPhonemeNames)
      if (out.starts_with(name)) {
        out.remove_prefix(name.size());
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

TEST(SpeechRules, EveryOutputIsMadeOfPhonemeNames) {
  for (const SpeechRule& r : kSpeechRules.rules)
    EXPECT_TRUE(readsAsPhonemes(r.output)) << r.left << "[" << r.match << "]" << r.right << " -> " << r.output;
}

TEST(SpeechRules, EveryLetterGroupEndsWithTheBareLetter) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int group = speechRuleGroup(letter);
    const int first = kSpeechRules.groupStart[static_cast<std::size_t>(group)];
    const int last = kSpeechRules.groupStart[static_cast<std::size_t>(group) + 1] - 1;
    ASSERT_LE(first, last) << letter;
    const SpeechRule& r = kSpeechRules.rules[static_cast<std::size_t>(last)];
    EXPECT_EQ(r.match, std::string_view(&letter, 1));
    EXPECT_TRUE(r.left.empty() && r.right.empty()) << letter;
    for (int i = first; i <= last; ++i) EXPECT_EQ(kSpeechRules.rules[static_cast<std::size_t>(i)].match[0], letter);
  }
}

// Words whose pronunciation the rules must keep: the ones the rule set was
// tuned on, so that a later change that breaks one shows here.
TEST(SpeechRules, KnownWords) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c : {
           Case{"the", " DHAX "},
           Case{"to", " TUX "},
           Case{"wavetable", " WEYVTEY2BAXL "},
           Case{"b", " BIY2 "},
           Case{"h", " /HEY2CH "},
           Case{"w", " DAH2BAXLYUW "},
           Case{"z", " ZEH1D "},
           Case{"psych", " SAYK "},
           Case{"million", " MIHLYAXN "},
           Case{"funny", " FAH1NIY "},
           Case{"girls", " GER1LZ "},
           Case{"killed", " KIHLD "},
           Case{"knows", " NOW1Z "},
           Case{"happened", " /HAEPAXND "},
           Case{"looked", " LUX1KT "},
           Case{"finished", " FIHNIHSHT "},
           Case{"miles", " MAY1LZ "},
           Case{"village", " VIHLIHJ "},
           Case{"nation", " NEY1SHAXN "},
           Case{"usually", " YUWZHUWAXLIY "},
           Case{"everyone", " EHVRIYWAHN "},
           Case{"around", " ERAW1ND "},
           Case{"tickets", " TIHKAXTS "},
           Case{"heart", " /HAA1RT "},
           Case{"missed", " MIHST "},
           Case{"licensed", " LIHSAXNST "},
           Case{"used", " YUWZD "},
           Case{"committee", " KAXMIHTIY1 "},
           Case{"community", " KAXMYUWNAXTIY "},
           Case{"dime", " DAY1M "},
           Case{"dice", " DAY1S "},
           Case{"incredible", " IHNKREHDAXBAXL "},
           Case{"even", " IY1VIHN "},
           Case{"month", " MAH1NTH "},
           Case{"front", " FRAH1NT "},
           Case{"influence", " IHNFLUWAXNS "},
           Case{"creature", " KRIY1CHER "},
           Case{"injury", " IHNJERIY "},
           Case{"school", " SKUW1L "},
           Case{"most", " MOW1ST "},
           Case{"foster", " FAASTER "},
           // A stressed first-syllable O before one consonant and a vowel is long...
           Case{"nobody", " NOW1BAXDIY "},
           Case{"local", " LOW1KAXL "},
           // ...but the prefix pro- before a consonant and a vowel is weak.
           Case{"protect", " PRAXTEHKT "},
           Case{"provide", " PRAXVAY1D "},
           // A silent final E lengthens O; a suffix after O and a consonant does not.
           Case{"alone", " AXLOW1N "},
           Case{"prisoner", " PRIHZAXNER "},
           // Initial A before a doubled F is weak.
           Case{"afford", " AXFAO1RD "},
           // -ied after a doubled consonant is unstressed: IY D, not AY D.
           Case{"bullied", " BUX1LIYD "},
           // Initial ex- before a consonant is weak; a final -et after a vowel is weak too.
           Case{"explain", " IHKSPLEY1N "},
           Case{"quiet", " KWAY1AXT "},
           // An E before a final S or D after a consonant is silent.
           Case{"makes", " MEYKS "},
           // I before another vowel is IY, not the short I.
           Case{"variation", " VEH1RIYEY1SHAXN "},
           Case{"formalized", " FAO1RMAXLAYZD "},
           Case{"engine", " EHNJAXN "},
           Case{"suggest", " SAH1JEHST "},
           // ON after an initial B, and before S, an alveolar and a vowel, keeps the open O.
           Case{"bond", " BAA1ND "},
           Case{"monster", " MAA1NSTER "},
           Case{"rolling", " ROW1LIHNX "},
           // O before a doubled S is the short O.
           Case{"possible", " PAASAXBAXL "},
           Case{"clothing", " KLOW1DHIHNX "},
           Case{"calling", " KAO1LIHNX "},
           // After B, -ove is AH V (above); drove keeps the long O of a silent E.
           Case{"above", " AXBAH1V "},
           Case{"drove", " DROW1V "},
           // -end is stressed even after a weak syllable.
           Case{"weekend", " WIY1KEH1ND "},
           Case{"attended", " AXTEH1NDIHD "},
           // U before N and a consonant is short; the N is left to the NG and NK rules.
           Case{"drunk", " DRAH1NXK "},
           Case{"jungle", " JAH1NXGAXL "},
           Case{"punish", " PAH1NIHSH "},
           // Egypt and Egyptology keep the long E; Egyptian moves the stress and weakens it.
           Case{"egypt", " IY1JIHPT "},
           Case{"egyptian", " IHJIH1PSHAXN "},
           // OW after one initial consonant and R is the diphthong of "down"; after TH it is long.
           Case{"brown", " BRAW1N "},
           Case{"thrown", " THROW1N "},
           // -udden has one D and a weak vowel.
           Case{"sudden", " SAH1DAXN "},
           // -ize only at the end is AY Z; inside a word the I stays short.
           Case{"citizen", " SIHTIHZAXN "},
           // An O between consonants after the first syllable is weak.
           Case{"innocent", " IHNAXSAXNT "},
           Case{"custody", " KAH1STAXDIY "},
           // Initial A before a doubled P is weak only when a vowel follows.
           Case{"appear", " AXPIH1R "},
           Case{"apple", " AEPAXL "},
           // -ed after P is T; a doubled D after A or I is one D.
           Case{"stopped", " STAAPT "},
           Case{"added", " AE1DIHD "},
           Case{"kidding", " KIH1DIHNX "},
           // Initial lo- before S and E, I or Y is L UW (lose, losing).
           Case{"losing", " LUW1ZIHNX "},
           Case{"agree", " AXGRIY1 "},
           Case{"don", " DAA1N "},
           Case{"signing", " SAY1NIHNX "},
           Case{"assignment", " AXSAY1NMAXNT "},
           // -ling after a voiced consonant has no weak vowel before the L.
           Case{"darling", " DAR1LIHNX "},
           Case{"here", " /HIY1R "},
           // -to after N is T UW (into, onto).
           Case{"into", " IHNTUW "},
           // -tur- before a vowel is CH ER; word-initial I before a consonant and A stays short.
           Case{"natural", " NAECHERAXL "},
           Case{"imagine", " IHMAEJAXN "},
           // Initial a- before G and -en is a long A; -ative after a consonant is weak.
           Case{"agent", " EY1JAXNT "},
           Case{"negative", " NEHGAXTIHV "},
           // OU before L is a long O.
           Case{"soul", " SOW1L "},
           // OUCH is AW except after T (touch).
           Case{"couch", " KAW1CH "},
           Case{"touch", " TAH1CH "},
           // A lone I after a consonant at the end of a short word is AY.
           Case{"hi", " /HAY1 "},
           // OO, OW and OU take their plain readings here: UW, a long O and AW.
           Case{"poor", " PUW1R "},
           Case{"window", " WIHNDOW1 "},
           Case{"thousand", " THAW1ZAXND "},
           // Weak vowels: the E of -ment, the A of a final -al, the second E of tele-.
           Case{"government", " GAH1VERNMAXNT "},
           Case{"hospital", " /HAASPIHTAXL "},
           Case{"television", " TEHLAXVIHZHAXN "},
           // The D of -idge is silent; AR before E is EH R; WEI before R is W IH.
           Case{"bridge", " BRIH1J "},
           Case{"square", " SKWEH1R "},
           Case{"weird", " WIH1RD "},
           // -ind is AY before a further ending too (kinds); the A of -haps is full.
           Case{"kinds", " KAY1NDZ "},
           Case{"minds", " MAY1NDZ "},
           Case{"perhaps", " PER/HAEPS "},
           // -olve is the short O; initial A before S, an alveolar and a vowel is weak.
           Case{"involved", " IHNVAALVD "},
           Case{"asleep", " AXSLIY1P "},
           Case{"survive", " SER1VAY1V "},
       })
    EXPECT_EQ(phonemes(c.text), c.expected) << c.text;
}

// The vowel of "book" is UX (F1 450, F2 1160); UH has the formants of the
// vowel of "cup" and would make these words sound like "gud" and "cud".
TEST(SpeechRules, TheVowelOfBookIsUX) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c :
       {Case{"good", " GUX1D "}, Case{"could", " KUX1D "}, Case{"would", " WUX1D "}, Case{"should", " SHUX1D "},
        Case{"put", " PUX1T "}, Case{"full", " FUX1L "}, Case{"pull", " PUX1L "}, Case{"book", " BUX1K "},
        Case{"foot", " FUX1T "}, Case{"sure", " SHUX1R "}, Case{"woman", " WUX1MAXN "}, Case{"tour", " TUX1R "},
        Case{"bush", " BUX1SH "}, Case{"during", " DUX1RIHNX "}})
    EXPECT_EQ(phonemes(c.text), c.expected) << c.text;
}

}  // namespace
