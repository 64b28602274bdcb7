#pragma once
#include <string_view>

#include "core/speech/SpeechRules.h"

// Reads the rule table text at compile time. One rule per line:
//
//     left[MATCH]right   →  "output"
//
// Blank lines and lines starting with "//" are ignored; padding between the
// rule and the arrow is free. The output is quoted because it may begin or
// end with a space. Groups must come in order (non-letters, then A..Z), each
// contiguous. Any malformed line stops the compilation.
namespace speech_rule_parser {

// Throwing in a constant expression is a compile error that names this function.
constexpr void require(bool ok, const char* /*what*/) {
  if (!ok) throw "malformed speech rule table";
}

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

constexpr bool isContextChar(char c, bool right) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c == '%') return right;
  return std::string_view("_#^.&*+:").find(c) != std::string_view::npos;
}

// Splits the text into rule lines; calls f(line) for each.
template <typename F>
constexpr void forEachRuleLine(std::string_view text, F&& f) {
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.starts_with("//")) continue;
    f(line);
  }
}

constexpr int countRules(std::string_view text) {
  int n = 0;
  forEachRuleLine(text, [&](std::string_view) { ++n; });
  return n;
}

constexpr SpeechRule parseRule(std::string_view line) {
  SpeechRule r;
  const auto open = line.find('[');
  require(open != std::string_view::npos, "no [");
  // The match may itself be "]"-free punctuation or a space, so it runs to the first "]" after "[".
  const auto close = line.find(']', open + 2);
  require(close != std::string_view::npos, "no ]");
  r.left = line.substr(0, open);
  r.match = line.substr(open + 1, close - open - 1);
  std::size_t i = close + 1;
  std::size_t rightEnd = i;
  while (rightEnd < line.size() && !isBlank(line[rightEnd])) ++rightEnd;
  r.right = line.substr(i, rightEnd - i);
  for (char c : r.left) require(isContextChar(c, false), "bad left context");
  for (char c : r.right) require(isContextChar(c, true), "bad right context");
  for (char c : r.match) require(c >= ' ' && c < 127 && !(c >= 'a' && c <= 'z'), "bad match");
  i = rightEnd;
  while (i < line.size() && isBlank(line[i])) ++i;
  const std::string_view rest = line.substr(i);
  std::size_t arrow = 0;
  if (rest.starts_with("→"))
    arrow = std::string_view("→").size();
  else if (rest.starts_with("->"))
    arrow = 2;
  require(arrow != 0, "no arrow");
  i += arrow;
  while (i < line.size() && isBlank(line[i])) ++i;
  require(i < line.size() && line[i] == '"', "output not quoted");
  const auto endQuote = line.find('"', i + 1);
  require(endQuote != std::string_view::npos, "output not closed");
  r.output = line.substr(i + 1, endQuote - i - 1);
  for (char c : r.output)
    require((c >= 'A' && c <= 'Z') || std::string_view("/12 ,.?-").find(c) != std::string_view::npos, "bad output");
  i = endQuote + 1;
  while (i < line.size() && isBlank(line[i])) ++i;
  require(i == line.size() || line.substr(i).starts_with("//"), "trailing text");
  return r;
}

template <int N>
constexpr SpeechRuleTable parseRules(std::string_view text) {
  static_assert(N == kSpeechRuleCount);
  require(countRules(text) == N, "rule count");
  SpeechRuleTable table;
  int n = 0;
  int group = 0;
  table.groupStart[0] = 0;
  forEachRuleLine(text, [&](std::string_view line) {
    const SpeechRule r = parseRule(line);
    const int g = speechRuleGroup(r.match.front());
    require(g >= group, "groups out of order");
    while (group < g) table.groupStart[static_cast<std::size_t>(++group)] = n;
    table.rules[static_cast<std::size_t>(n++)] = r;
  });
  while (group < kSpeechRuleGroups) table.groupStart[static_cast<std::size_t>(++group)] = n;
  return table;
}

}  // namespace speech_rule_parser
