#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The two choices the editor remembers between runs, the audio output device
// and the MIDI keyboard port, by name, in "ZT3 Editor Settings.ini" in the
// per-user data directory. Indices are derived at run time, never stored.
class Preferences {
 public:
  static constexpr const char* kFileName = "ZT3 Editor Settings.ini";
  static constexpr const char* kWriteErrorMessage = "Impossible to write preference file!";
  static constexpr std::size_t kNameRoom = 256;
  static constexpr std::size_t kDirectoryRoom = 512;

  std::string audioOut = "None";
  int audioOutIndex = -1;
  std::string keyboard = "None";
  int keyboardIndex = -1;

  virtual ~Preferences() = default;

  // Keeps at most 512 characters.
  void setDirectory(const std::string& directory);
  const std::string& directory() const { return directory_; }
  // The directory with a trailing separator, followed by the file name unless
  // dirOnly; empty while there is no directory (nothing is then read or written).
  std::string filePath(bool dirOnly = false) const;
  // Creates the directory with any missing parents; failures show up when writing.
  void ensureDirectory() const;

  // Reads the file, if there is one and it is a regular file, into audioOut and keyboard.
  void read();
  // Rewrites the whole file; false when it cannot be written (nothing is then
  // changed on disk). The caller tells the user with kWriteErrorMessage.
  bool write() const;

  // Turns the stored names into positions in the current device lists: the
  // first device whose name begins with the stored name wins and gives its
  // full name. The audio output falls back to the system default.
  void resolveDevices(const std::vector<std::string>& audioOutputs, int defaultAudioOutput,
                      const std::vector<std::string>& midiInputs);

  // One key and quoted value from the file; false at the end of the file.
  // Blanks, commas, full stops and "=" outside quotes are ignored, ";" starts
  // a comment to the end of the line, even inside quotes.
  static bool readPair(std::FILE* file, std::string& key, std::string& value);

 private:
  std::string directory_;
};
