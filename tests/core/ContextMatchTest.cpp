// The context symbols of the letter-to-sound rules, each tried on a few words.
#include <gtest/gtest.h>

#include "core/speech/ContextMatch.h"

namespace {

// Words are framed by spaces, as the rules see them.
struct ContextCase {
  const char* word;
  int at;  // right contexts start here; left contexts end just before it
  const char* context;
  bool matches;
};

class RightContext : public testing::TestWithParam<ContextCase> {};
class LeftContext : public testing::TestWithParam<ContextCase> {};

TEST_P(RightContext, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(matchRightContext(c.word, c.at, c.context), c.matches)
      << "'" << c.word << "' at " << c.at << " " << c.context;
}

TEST_P(LeftContext, Matches) {
  const auto& c = GetParam();
  EXPECT_EQ(matchLeftContext(c.word, c.at, c.context), c.matches)
      << "'" << c.word << "' before " << c.at << " " << c.context;
}

INSTANTIATE_TEST_SUITE_P(Symbols, RightContext,
                         testing::Values(
                             // _ : not a letter, including the framing space and beyond the end.
                             ContextCase{" CAT ", 4, "_", true}, ContextCase{" CAT ", 3, "_", false},
                             ContextCase{" CAT ", 5, "_", true}, ContextCase{" 1ST ", 1, "_", true},
                             // # vowel (Y counts), ^ consonant (Y does not), . voiced consonant (L is not).
                             ContextCase{" BY ", 2, "#", true}, ContextCase{" BY ", 2, "^", false},
                             ContextCase{" AB ", 2, "^", true}, ContextCase{" AB ", 2, ".", true},
                             ContextCase{" AP ", 2, ".", false}, ContextCase{" AL ", 2, ".", false},
                             // & sibilant, or CH / SH taken as a pair.
                             ContextCase{" WASHED ", 3, "&E", true}, ContextCase{" AGE ", 2, "&E", true},
                             ContextCase{" ATHE ", 2, "&", false},
                             // * alveolar, or TH / CH / SH taken as a pair; G is not alveolar.
                             ContextCase{" BATHE ", 3, "*E", true}, ContextCase{" BALE ", 3, "*E", true},
                             ContextCase{" BAGE ", 3, "*", false}, ContextCase{" ACHE ", 2, "*E", true},
                             // + E, I or Y.
                             ContextCase{" CITY ", 2, "+", true}, ContextCase{" CAT ", 2, "+", false},
                             // : any run of consonants, including none.
                             ContextCase{" ASTRA ", 2, ":A", true}, ContextCase{" AA ", 2, ":A", true},
                             ContextCase{" ASTRA ", 2, ":#", true}, ContextCase{" ASTR ", 2, ":#", false},
                             // % the endings ING, ELY, EFUL, ER, ES, ED and a final E.
                             ContextCase{" MAKING ", 4, "%", true}, ContextCase{" LATELY ", 4, "%_", true},
                             ContextCase{" HATEFUL ", 4, "%_", true}, ContextCase{" MAKER ", 4, "%_", true},
                             ContextCase{" MAKES ", 4, "%_", true}, ContextCase{" MADE ", 4, "%_", true},
                             ContextCase{" HATED ", 4, "%_", true}, ContextCase{" MAKEN ", 4, "%", false},
                             ContextCase{" MAKEUP ", 4, "%", false}, ContextCase{" MAKINS ", 4, "%", false},
                             // Letters match themselves.
                             ContextCase{" TOMB ", 4, "B_", true}, ContextCase{" TOMB ", 4, "P", false}));

INSTANTIATE_TEST_SUITE_P(Symbols, LeftContext,
                         testing::Values(ContextCase{" CAT ", 1, "_", true}, ContextCase{" CAT ", 2, "_", false},
                                         ContextCase{" CAT ", 0, "_", true}, ContextCase{" ICE ", 2, "#", true},
                                         ContextCase{" BOY ", 3, "^", false}, ContextCase{" MBA ", 3, ".", true},
                                         // Pairs are recognised looking outward: H with the letter before it.
                                         ContextCase{" ACHE ", 4, "A&", true}, ContextCase{" ASHE ", 4, "A&", true},
                                         ContextCase{" AHE ", 3, "A&", false}, ContextCase{" ATHE ", 4, "A*", true},
                                         ContextCase{" ALE ", 3, "A*", true}, ContextCase{" AKE ", 3, "*", false},
                                         ContextCase{" TIE ", 2, "+", false}, ContextCase{" TIE ", 3, "+", true},
                                         // : steps over every consonant, then the symbol before it must fit.
                                         ContextCase{" FINALLY ", 4, "#:", true}, ContextCase{" STRAP ", 4, "_:", true},
                                         ContextCase{" STRAP ", 4, "#:", false}, ContextCase{" AAP ", 3, "#:", true},
                                         // Read from the last symbol leftwards.
                                         ContextCase{" SEMI ", 4, "SEM", true}, ContextCase{" SEMI ", 4, "MES", false},
                                         ContextCase{" PSYCH ", 2, "PS", false},
                                         ContextCase{" PSYCH ", 3, "PS", true}));

}  // namespace
