#pragma once
#include <string_view>

// The context symbols of the letter-to-sound rules. Letters in a context
// match themselves; these symbols match classes of characters:
//
//   _  a character that is not a letter (also beyond either end of the word)
//   #  a vowel                  ^  a consonant         .  a voiced consonant
//   &  a sibilant, or the pair CH or SH
//   *  an alveolar consonant, or the pair TH, CH or SH
//   +  E, I or Y
//   :  zero or more consonants (takes as many as there are; always matches)
//   %  right contexts only: the endings ING, ELY, EFUL, ER, ES, ED, or an E
//      that ends the word
//
// A pair is recognised looking outward from the rule: to the right as the
// letter followed by H, to the left as H preceded by the letter.

// Does `context`, read from its last symbol leftwards, match the characters
// of `word` that end just before position `end`?
bool matchLeftContext(std::string_view word, int end, std::string_view context);

// Does `context`, read from its first symbol rightwards, match the characters
// of `word` from position `start` on?
bool matchRightContext(std::string_view word, int start, std::string_view context);
