/*
 * Holds a pronunciation file as its lines in file order, plus a map from upper-cased word to line
 * index; the two must change together. Loading reads the whole text and parses it into entries and
 * kept lines, edits validate first and then touch both structures, and saving joins the lines
 * again. A failed load remembers its path so that a later save there is refused, until the
 * contents are cleared, parsed or loaded again.
 */
#include "core/speech/UserDictionary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/model/RegularFile.h"
#include "core/model/SafeFileWriter.h"
#include "core/speech/PhonemeInventory.h"
#include "core/speech/PhonemeList.h"

namespace {

// Written at the top of a dictionary the editor starts, for whoever opens it in a text editor.
constexpr const char* kHeader[] = {
    "# Pronunciations for the speech engine: one word per line, a tab, then its",
    "# phonemes, e.g. \"tomato<TAB>TAHMAA1TOW\". Lines starting with # are comments.",
};

// Plain ASCII tests: the <cctype> functions depend on the locale and are undefined for negative
// char values, which bytes beyond ASCII can be.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A symbol as the user can read it in a message, control characters and
// bytes beyond ASCII included.
std::string shown(std::string_view symbol) {
  std::string out;
  for (char c : symbol) {
    // Where char is signed, the byte C3 would be negative and print as FFFFFFC3; unsigned, it
    // gives \xC3.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string quotedList(const std::vector<std::string>& symbols) {
  std::string out;
  for (std::size_t i = 0; i < symbols.size(); ++i) out += (i ? ", '" : "'") + shown(symbols[i]) + "'";
  return out;
}

}  // namespace

// Runs of apostrophes alone are refused, since a word needs a letter. Characters are tested byte
// by byte, so a UTF-8 letter is named by its first byte only.
std::string UserDictionary::checkWord(std::string_view word) {
  if (word.empty()) return "the word is empty";
  if (word.size() > kMaxWordLength) return "the word is longer than " + std::to_string(kMaxWordLength) + " characters";
  bool letter = false;
  for (char c : word) {
    if (isLetter(c)) {
      letter = true;
    } else if (c != '\'') {
      return "a word has only the letters A to Z and apostrophes, not '" + shown(std::string_view(&c, 1)) + "'";
    }
  }
  if (!letter) return "the word has no letter";
  return {};
}

// Walks the text one phoneme, stress digit or unknown character at a time, gathering unknown
// symbols to the end but keeping only the first stress problem. The length limit counts outer
// blanks too; both callers here trim them first.
std::string UserDictionary::checkPronunciation(std::string_view phonemes) {
  if (trimmed(phonemes).empty()) return "the pronunciation is empty";
  if (phonemes.size() > kMaxPronunciationLength)
    return "the pronunciation is longer than " + std::to_string(kMaxPronunciationLength) + " characters";
  // Read exactly as the engine reads a phoneme string, so that what is
  // accepted here is what the module sings.
  const std::string text(phonemes);
  std::vector<std::string> unknown;
  std::string stressProblem;
  std::string run;    // the unknown characters read so far in a row
  int previous = -1;  // the inventory entry just read, -1 after anything else
  bool previousStressed = false;
  std::size_t previousStart = 0;
  // Closes the current run and lists it once, so a symbol that recurs is named only at its first
  // appearance.
  auto endRun = [&] {
    if (run.empty()) return;
    bool seen = false;
    for (const auto& s : unknown) seen = seen || s == run;
    if (!seen) unknown.push_back(run);
    run.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '1' && c <= '9') {
      endRun();
      // The engine stops reading the whole text at a digit that follows no
      // phoneme, or a phoneme's second digit: it must never reach it.
      if (stressProblem.empty()) {
        // For "AA12" the 1 marks AA as stressed, then the 2 at index 3 is refused and the message
        // quotes from the phoneme's start: "AA12".
        if (previous < 0 || isPause(previous))
          stressProblem = "stress digit '" + std::string(1, c) + "' must follow a phoneme";
        else if (previousStressed)
          stressProblem =
              "a phoneme takes one stress digit, not two ('" + text.substr(previousStart, i + 1 - previousStart) + "')";
      }
      previousStressed = true;
      ++i;
      continue;
    }
    int used = 1;
    const int index = readPhonemeName(text.c_str() + i, used);
    if (index < 0) {
      // A two-letter symbol the engine does not know reads as a one-letter
      // phoneme and an unknown letter ("QX" as Q, X): name the pair the user meant.
      if (run.empty() && previous >= 0 && i == previousStart + 1 && isLetter(text[previousStart]) && isLetter(c))
        run = text.substr(previousStart, 1);
      run += c;
      // A digit right after an unknown symbol therefore has no phoneme to belong to.
      previous = -1;
      previousStressed = false;
      ++i;
      continue;
    }
    endRun();
    previous = index;
    previousStressed = false;
    previousStart = i;
    i += static_cast<std::size_t>(used);
  }
  // A run that reaches the end of the text has no phoneme or digit after it to close it.
  endRun();
  // Unknown symbols outrank a stress problem, which may only be a consequence of them.
  if (!unknown.empty())
    return (unknown.size() == 1 ? "unknown phoneme symbol " : "unknown phoneme symbols ") + quotedList(unknown);
  return stressProblem;
}

// Serves for words and phoneme text alike; anything but a to z passes unchanged.
std::string UserDictionary::key(std::string_view word) {
  std::string k(word);
  for (char& c : k) c = toUpper(c);
  return k;
}

std::string UserDictionary::setPronunciation(std::string_view word, std::string_view phonemes) {
  if (std::string problem = checkWord(word); !problem.empty()) return problem;
  phonemes = trimmed(phonemes);
  if (std::string problem = checkPronunciation(phonemes); !problem.empty()) return problem;
  // Stored in upper case, the same form parse gives, so edited and loaded entries look alike.
  const std::string canonical = key(phonemes);
  // A known word is changed in place: its line keeps its position and index, and its spelling
  // becomes the latest one given. The map key stays right because both spellings have the same
  // upper case.
  if (auto it = entries_.find(key(word)); it != entries_.end()) {
    Line& line = lines_[it->second];
    line.word = std::string(word);
    line.phonemes = canonical;
    return {};
  }
  // Only a dictionary with no lines at all gets the header; a file holding just comments keeps its
  // own.
  if (lines_.empty())
    for (const char* comment : kHeader) lines_.push_back(Line{{}, {}, comment});
  // The size before the push is the index the new line will get: 2 for the first entry after the
  // two header lines.
  entries_.emplace(key(word), lines_.size());
  lines_.push_back(Line{std::string(word), canonical, {}});
  return {};
}

bool UserDictionary::remove(std::string_view word) {
  const auto it = entries_.find(key(word));
  if (it == entries_.end()) return false;
  // Copied out because erasing the entry invalidates the iterator.
  const std::size_t at = it->second;
  entries_.erase(it);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  // Erasing a line moves the later ones up by one. With entries at 2, 3 and 5, removing the one at
  // 3 turns 5 into 4.
  for (auto& [_, index] : entries_)
    if (index > at) --index;
  return true;
}

void UserDictionary::clear() {
  lines_.clear();
  entries_.clear();
  unreadablePath_.clear();
}

const std::string* UserDictionary::find(std::string_view word) const { return findUpper(key(word)); }

// The map's transparent comparison takes the view directly. A word with lower-case letters is
// never found here, and the returned pointer goes into lines_, so it must not be kept across a
// change to the dictionary.
const std::string* UserDictionary::findUpper(std::string_view upperWord) const {
  const auto it = entries_.find(upperWord);
  return it == entries_.end() ? nullptr : &lines_[it->second].phonemes;
}

std::vector<UserDictionary::Entry> UserDictionary::entries() const {
  std::vector<Entry> out;
  // checkWord refuses empty words, so an empty word reliably marks a kept line.
  for (const Line& line : lines_)
    if (!line.word.empty()) out.push_back(Entry{line.word, line.phonemes});
  return out;
}

std::vector<UserDictionary::LineProblem> UserDictionary::parse(std::string_view text) {
  clear();
  std::vector<LineProblem> problems;
  // The byte-order mark some editors write; every one, so that no kept line can start with one.
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    // Without a line feed, find gives npos and substr takes the rest, so a last line counts
    // whether or not it is terminated.
    const auto eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    ++number;
    while (raw.ends_with('\r')) raw.remove_suffix(1);
    const std::string_view content = trimmed(raw);
    // The test ignores leading blanks, so an indented # is a comment too, yet the line is kept
    // with its indentation.
    if (content.empty() || content.front() == '#') {
      lines_.push_back(Line{{}, {}, std::string(raw)});
      continue;
    }
    std::size_t split = 0;
    while (split < content.size() && !isBlank(content[split])) ++split;
    const std::string_view word = content.substr(0, split);
    // Only the outer blanks go: blanks between phonemes are part of the pronunciation.
    const std::string_view phonemes = trimmed(content.substr(split));
    std::string problem = checkWord(word);
    if (problem.empty() && phonemes.empty()) problem = "no phonemes after the word";
    if (problem.empty()) problem = checkPronunciation(phonemes);
    // The first entry of a word counts; every line of the file is one of lines_, so its index gives its number.
    if (problem.empty())
      if (const auto it = entries_.find(key(word)); it != entries_.end())
        problem = "'" + std::string(word) + "' is already given on line " + std::to_string(it->second + 1);
    if (!problem.empty()) {
      problems.push_back(LineProblem{number, problem});
      // Kept even though refused, so that the line numbering stays in step and text() writes it
      // back.
      lines_.push_back(Line{{}, {}, std::string(raw)});
      continue;
    }
    entries_.emplace(key(word), lines_.size());
    lines_.push_back(Line{std::string(word), key(phonemes), {}});
  }
  return problems;
}

// Each line ends in a line feed, the last included; parse has already dropped trailing carriage
// returns.
std::string UserDictionary::text() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.word.empty() ? line.kept : line.word + "\t" + line.phonemes;
    out += '\n';
  }
  return out;
}

UserDictionary::LoadReport UserDictionary::load(const std::string& path) {
  clear();
  LoadReport report;
  OpenOutcome outcome;
  FileHandle file = openRegularFile(path, outcome);
  // Saved at once, since later library calls may overwrite errno.
  const int openError = errno;
  std::string text;
  if (!file) {
    // No file yet: the user has not set a pronunciation.
    if (outcome == OpenOutcome::CANNOT_OPEN && openError == ENOENT) return report;
    report.error = path + (outcome == OpenOutcome::NOT_REGULAR
                               ? std::string(": not a regular file (a folder, a pipe or a device)")
                               : ": cannot read the dictionary (" + std::string(std::strerror(openError)) + ")");
  } else {
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
      text.append(chunk, n);
      // Stops soon after the limit, so a huge file costs at most one chunk more than it. Exactly
      // 8388608 bytes is still accepted.
      if (text.size() > kMaxFileSize) break;
    }
    // fread returns 0 at the end and on an error alike; without this test a partly read file would
    // pass as complete.
    if (std::ferror(file.get()))
      report.error = path + ": cannot read the dictionary";
    else if (text.size() > kMaxFileSize)
      report.error = path + ": the dictionary is larger than " + std::to_string(kMaxFileSize >> 20) + " MB";
  }
  // Returns before parse, whose clear() would forget the path just recorded.
  if (!report.error.empty()) {
    unreadablePath_ = path;
    return report;
  }
  report.problems = parse(text);
  return report;
}

std::string UserDictionary::save(const std::string& path) const {
  // Saving to a different path is still allowed.
  if (!unreadablePath_.empty() && unreadablePath_ == path)
    return path + ": not saved, because the dictionary there could not be read and would be lost";
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A failure here is left for the isOpen test to report. A bare file name has no parent to
  // create.
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  SafeFileWriter out(path);
  if (!out.isOpen()) return path + ": cannot write the dictionary";
  const std::string content = text();
  out.write(content.data(), content.size());
  // The result of the whole write is judged here, at the commit.
  if (!out.commit()) return path + ": cannot write the dictionary";
  return {};
}
