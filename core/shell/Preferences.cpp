/*
 * Loads, saves and applies the chosen audio output and MIDI keyboard, kept by name in a small text
 * file. read fills the names through readPair, resolveDevices then turns them into indexes in the
 * current device lists, and write stores the names held at that time. The directory must be set
 * first, since the file path is built from it.
 */
#include "core/shell/Preferences.h"

#include <filesystem>
#include <memory>

#include "core/model/RegularFile.h"
#include "core/model/SafeFileWriter.h"

namespace {
constexpr std::size_t kKeyRoom = 64;

std::string cut(const std::string& text, std::size_t room) { return text.substr(0, room); }
}  // namespace

void Preferences::setDirectory(const std::string& directory) { directory_ = cut(directory, kDirectoryRoom); }

std::string Preferences::filePath(bool dirOnly) const {
  // No directory is no home, not the root folder.
  if (directory_.empty()) return {};
  const std::string dir = directory_ + "/";
  return dirOnly ? dir : dir + kFileName;
}

void Preferences::ensureDirectory() const {
  // The error code overload reports a failure without throwing; write then relies on isOpen to
  // tell.
  std::error_code ignored;
  std::filesystem::create_directories(directory_, ignored);
}

// Returns at the quote that closes a non-empty value: in AudioOut = "X" the first quote opens, X
// sets valueSeen and the second quote ends the pair. A line such as [Global] has a key but no
// value and is dropped at its end.
bool Preferences::readPair(std::FILE* file, std::string& key, std::string& value) {
  bool inQuotes = false, inComment = false, keySeen = false, valueSeen = false;
  key.clear();
  value.clear();
  for (int c; (c = std::getc(file)) != EOF;) {
    if (c == '\r' || c == '\n') {
      if (keySeen && valueSeen) return true;
      inQuotes = inComment = keySeen = valueSeen = false;
      key.clear();
      value.clear();
      continue;
    }
    if (inComment) continue;
    if (c == ';') {
      inComment = true;
    } else if (c == '"') {
      if (keySeen && valueSeen) return true;
      inQuotes = !inQuotes;
    } else if (inQuotes) {
      // Bytes past the limit are dropped but still consumed, so an overlong name ends at its own
      // quote.
      if (value.size() < kNameRoom) value += static_cast<char>(c);
      valueSeen = true;
    } else if (c != ' ' && c != ',' && c != '.' && c != '=') {
      if (key.size() < kKeyRoom) key += static_cast<char>(c);
      keySeen = true;
    }
  }
  return false;
}

void Preferences::read() {
  // A pipe put in the file's place would hold the editor before its window opens.
  OpenOutcome outcome;
  FileHandle file = openRegularFile(filePath(), outcome);
  if (!file) return;
  std::string key, value;
  while (readPair(file.get(), key, value)) {
    if (key == "AudioOut") audioOut = value;
    if (key == "Keyboard") keyboard = value;
  }
}

bool Preferences::write() const {
  if (directory_.empty()) return false;
  ensureDirectory();
  SafeFileWriter out(filePath());
  if (!out.isOpen()) return false;
  const std::string text = "; Wave editor preferences\r\n"
                           "; The audio output device and the MIDI keyboard port, by name\r\n"
                           "\r\n"
                           "[Global]\r\n"
                           "AudioOut = \"" + audioOut + "\"\r\n"
                           "Keyboard = \"" + keyboard + "\"\r\n";
  out.write(text.data(), text.size());
  return out.commit();
}

void Preferences::resolveDevices(const std::vector<std::string>& audioOutputs, int defaultAudioOutput,
                                 const std::vector<std::string>& midiInputs) {
  audioOutIndex = defaultAudioOutput;
  for (std::size_t i = 0; i < audioOutputs.size(); ++i) {
    // A name that was cut to kNameRoom is still a prefix of the full device name; the first match
    // wins.
    if (audioOutputs[i].starts_with(audioOut)) {
      audioOutIndex = static_cast<int>(i);
      audioOut = audioOutputs[i];
      break;
    }
  }
  // Without a match the index stays -1 but the saved name is kept, so a later list can still match
  // it.
  keyboardIndex = -1;
  for (std::size_t i = 0; i < midiInputs.size(); ++i) {
    if (midiInputs[i].starts_with(keyboard)) {
      keyboardIndex = static_cast<int>(i);
      keyboard = midiInputs[i];
      break;
    }
  }
  audioOut = cut(audioOut, kNameRoom);
  keyboard = cut(keyboard, kNameRoom);
}
