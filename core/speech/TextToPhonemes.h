#pragma once

class UserDictionary;

// English text to the phoneme string of the speech engine, by the letter-to-
// sound rules of SpeechRules.h. Words are framed by spaces in the output, one
// more space follows each word, a word that ended a line is followed by a line
// feed, and the last separator is dropped.
//
// With a user dictionary, a word it knows is sung as the dictionary says
// instead of by the rules. A word here is a run of letters and apostrophes
// within what the rules see as one word, so "world," and "hello-world" find
// "world"; a run in single quotes ('world') finds it too. Everything else
// in the word still goes through the rules, which see the whole word.

// The longest word the rules see; longer runs of letters are cut into words of this size.
inline constexpr int kMaxWordLength = 99;

// The size of the phoneme string of a text-to-speech slot, terminator included.
inline constexpr int kPhonemeStringSize = 2048;

// Writes at most outSize - 1 characters and a terminator; returns the length.
int textToPhonemes(const char* text, char* out, int outSize, const UserDictionary* dictionary = nullptr);

// Converts one word, given with a space before and after it and a terminator,
// into phoneme text; writes at most cap - 1 characters and a terminator and
// returns the number of characters written.
int applyRules(const char* word, char* out, int cap, const UserDictionary* dictionary = nullptr);
