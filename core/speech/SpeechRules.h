#pragma once
#include <array>
#include <string_view>

// One letter-to-sound rule: left[match]right → output. The match string is
// consumed from the word; the contexts are patterns of literal letters and
// the context symbols (see ContextMatch.h); the output is phoneme text.
struct SpeechRule {
  std::string_view left;
  std::string_view match;
  std::string_view right;
  std::string_view output;
};

// Group 0 holds the rules for everything that is not a letter; groups 1..26
// hold the rules of the letters A..Z.
inline constexpr int kSpeechRuleGroups = 27;
inline constexpr int kSpeechRuleCount = 841;

struct SpeechRuleTable {
  std::array<SpeechRule, kSpeechRuleCount> rules{};
  // Rules of group g are rules[groupStart[g]] .. rules[groupStart[g + 1] - 1].
  std::array<int, kSpeechRuleGroups + 1> groupStart{};
};

// The English rule set, parsed at compile time from its readable table.
extern const SpeechRuleTable kSpeechRules;

// The group that holds the rules for a character of a word (upper case).
constexpr int speechRuleGroup(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0; }
