/*
 * Checks how Preferences parses its text file, matches stored device names against the devices
 * present, and writes the names back. The parsing tests go through readText, which puts raw text
 * where filePath() points and returns both names as read() left them. Tests that touch the disk
 * call setDirectory first, since filePath() follows from it. A name that stays "None" shows that
 * no pair was taken for it.
 */
#include <gtest/gtest.h>

#include "core/shell/Preferences.h"
#include "tests/core/TempDir.h"

namespace {

struct Stored {
  std::string audioOut, keyboard;
};

// Each call makes its own Preferences, so a name read in one case cannot carry over into the next.
Stored readText(const std::string& text) {
  TempDir dir;
  Preferences prefs;
  prefs.setDirectory(dir.path());
  writeBytes(prefs.filePath(), std::vector<std::uint8_t>(text.begin(), text.end()));
  prefs.read();
  return {prefs.audioOut, prefs.keyboard};
}

// Each row gives a file text and both names expected from it. A pair ends at its closing quote,
// not at the line end: AudioOut "A" Keyboard "K" on one line yields A and K. An unclosed value is
// kept when a line break follows it and dropped when the text ends first.
TEST(Preferences, PairReader) {
  struct Case {
    const char* what;
    std::string text;
    std::string audioOut, keyboard;
  } cases[] = {
      {"as written", "; c\r\n\r\n[Global]\r\nAudioOut = \"Speakers\"\r\nKeyboard = \"Port 1\"\r\n", "Speakers",
       "Port 1"},
      {"no blanks and no =", "AudioOut\"system\"\n", "system", "None"},
      {"missing closing quote, line break follows", "Keyboard = \"Keys\n", "None", "Keys"},
      {"missing closing quote at the very end", "Keyboard = \"Keys", "None", "None"},
      {"; inside quotes cuts the value", "AudioOut = \"Left;Right\"\n", "Left", "None"},
      {"long section header on the line before", "[Global-Settings-Section]\nAudioOut = \"Out\"\n", "Out", "None"},
      {"keys are case-sensitive", "AUDIOOUT = \"Out\"\n", "None", "None"},
      {"a tab outside quotes is part of the key", "AudioOut\t= \"Out\"\n", "None", "None"},
      {"commas and full stops are ignored in keys", "Audio.Out, = \"Out\"\n", "Out", "None"},
      {"comment line", ";AudioOut = \"Out\"\n", "None", "None"},
      {"the last pair wins", "AudioOut=\"A\"\nAudioOut=\"B\"\n", "B", "None"},
      {"rest of a line after the closing quote starts afresh", "AudioOut \"A\" Keyboard \"K\"\n", "A", "K"},
  };
  for (const auto& c : cases) {
    const Stored s = readText(c.text);
    EXPECT_EQ(s.audioOut, c.audioOut) << c.what;
    EXPECT_EQ(s.keyboard, c.keyboard) << c.what;
  }
}

TEST(Preferences, LongValuesAndKeysAreCut) {
  // The value is cut from 300 characters to 256. The 100-character key on the next line matches no
  // setting and must leave AudioOut as it was.
  const Stored s = readText("AudioOut = \"" + std::string(300, 'x') + "\"\n" + std::string(100, 'k') + " = \"v\"\n");
  EXPECT_EQ(s.audioOut, std::string(256, 'x'));
}

TEST(Preferences, MissingFileKeepsDefaults) {
  TempDir dir;
  Preferences prefs;
  prefs.setDirectory(dir.file("not/yet"));
  prefs.read();
  EXPECT_EQ(prefs.audioOut, "None");
  // "None" is a prefix of neither output, so the index falls back to the default passed in, 1,
  // while the name is not replaced by "HDMI". The keyboard has no default and gets -1.
  prefs.resolveDevices({"system", "HDMI"}, 1, {"Midi Through", "ZT3 Simulator"});
  EXPECT_EQ(prefs.audioOutIndex, 1);
  EXPECT_EQ(prefs.audioOut, "None");
  EXPECT_EQ(prefs.keyboardIndex, -1);
  ASSERT_TRUE(prefs.write());  // creates the folders
  const auto bytes = readBytes(prefs.filePath());
  const std::string expected =
      "; Wave editor preferences\r\n"
      "; The audio output device and the MIDI keyboard port, by name\r\n"
      "\r\n"
      "[Global]\r\n"
      "AudioOut = \"None\"\r\n"
      "Keyboard = \"None\"\r\n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST(Preferences, ResolveByPrefix) {
  Preferences prefs;
  prefs.audioOut = "sys";
  prefs.keyboard = "USB";
  // "sys" fits entries 1 and 2, and the first match wins. The default is 0, so index 1 can only
  // come from the match. The stored prefix then grows to the full device name.
  prefs.resolveDevices({"HDMI", "system", "system 2"}, 0, {"Midi Through", "USB Keys MIDI 1", "USB Keys MIDI 2"});
  EXPECT_EQ(prefs.audioOutIndex, 1);
  EXPECT_EQ(prefs.audioOut, "system");
  EXPECT_EQ(prefs.keyboardIndex, 1);
  EXPECT_EQ(prefs.keyboard, "USB Keys MIDI 1");

  // An empty name is a prefix of every name.
  prefs.audioOut = "";
  prefs.keyboard = "";
  // The default 1 differs from the match at 0, which tells a match from a fallback.
  prefs.resolveDevices({"HDMI", "system"}, 1, {"Midi Through"});
  EXPECT_EQ(prefs.audioOutIndex, 0);
  EXPECT_EQ(prefs.keyboardIndex, 0);

  // A device that is gone: default output, no keyboard, names kept for later.
  prefs.audioOut = "Gone";
  prefs.keyboard = "Gone too";
  prefs.resolveDevices({"HDMI", "system"}, -1, {"Midi Through"});
  EXPECT_EQ(prefs.audioOutIndex, -1);
  EXPECT_EQ(prefs.audioOut, "Gone");
  EXPECT_EQ(prefs.keyboardIndex, -1);
  EXPECT_EQ(prefs.keyboard, "Gone too");
}

TEST(Preferences, WriteThenReadKeepsNames) {
  TempDir dir;
  Preferences prefs;
  prefs.setDirectory(dir.path());
  prefs.audioOut = "Built-in Audio Analog Stereo";
  prefs.keyboard = "Keystation 49 MIDI 1";
  ASSERT_TRUE(prefs.write());
  // A fresh object, so its names can only come from the file.
  Preferences again;
  again.setDirectory(dir.path());
  again.read();
  EXPECT_EQ(again.audioOut, prefs.audioOut);
  EXPECT_EQ(again.keyboard, prefs.keyboard);

  Preferences blocked;
  blocked.setDirectory(prefs.filePath());  // a file where a folder should be
  EXPECT_FALSE(blocked.write());

  // No home was found: nothing is read or written, least of all in the root folder.
  Preferences homeless;
  homeless.setDirectory("");
  EXPECT_EQ(homeless.filePath(), "");
  EXPECT_FALSE(homeless.write());
}

}  // namespace
