// The external keyboard's bytes as the main window sees them.
#include <gtest/gtest.h>

#include <vector>

#include "core/shell/MidiKeyboardParser.h"

namespace {

using Message = MidiKeyboardParser::Message;

std::vector<Message> parse(const std::vector<std::uint8_t>& bytes, MidiKeyboardParser& parser) {
  std::vector<Message> out;
  parser.feed(bytes.data(), bytes.size(), [&](const Message& m) { out.push_back(m); });
  return out;
}

// Plays the bytes onto a monophonic keyboard as the main window does; the
// held key afterwards.
int heldAfter(const std::vector<std::uint8_t>& bytes, int held = -1) {
  MidiKeyboardParser parser;
  for (const Message& m : parse(bytes, parser)) {
    switch (keyboardAction(m, held)) {
      case KeyboardAction::PRESS:
        held = m.note;
        break;
      case KeyboardAction::RELEASE:
        held = -1;
        break;
      case KeyboardAction::NONE:
        break;
    }
  }
  return held;
}

TEST(MidiKeyboardParser, MessagesFromTheByteStream) {
  MidiKeyboardParser parser;
  // Running status: one status byte and four data bytes are two notes.
  auto m = parse({0x93, 60, 100, 64, 90}, parser);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].status, 0x90);
  EXPECT_EQ(m[0].note, 60);
  EXPECT_EQ(m[0].velocity, 100);
  EXPECT_EQ(m[1].note, 64);
  EXPECT_EQ(m[1].velocity, 90);
  // Messages split across deliveries, as the library may hand them over.
  m = parse({0x8F, 64}, parser);
  EXPECT_TRUE(m.empty());
  m = parse({0}, parser);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].status, 0x80);
  EXPECT_EQ(m[0].note, 64);
  // Controllers and pitch bend are dropped, and so are the notes' data bytes
  // that arrive before any status byte.
  MidiKeyboardParser fresh;
  EXPECT_TRUE(parse({60, 100, 0xB0, 1, 64, 0xE0, 0, 64}, fresh).empty());
  m = parse({0x90, 61, 1}, fresh);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].note, 61);
}

TEST(MidiKeyboardParser, HeldKeyOfTheOnScreenKeyboard) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int held;
  } cases[] = {
      {"note on", {0x90, 60, 100}, 60},
      {"channel 16 plays like channel 1", {0x9F, 72, 100}, 72},
      {"velocity 0 releases the held note", {0x90, 60, 100, 0x90, 60, 0}, -1},
      {"running-status velocity 0 releases", {0x90, 60, 100, 60, 0}, -1},
      {"note off releases", {0x90, 60, 100, 0x80, 60, 64}, -1},
      {"note off on another channel releases too", {0x90, 60, 100, 0x85, 60, 64}, -1},
      {"note off for another note does nothing", {0x90, 60, 100, 0x80, 62, 64}, 60},
      {"a second key replaces the first", {0x90, 60, 100, 0x90, 67, 100}, 67},
      {"releasing the first after the second keeps the second", {0x90, 60, 100, 67, 100, 0x80, 60, 0}, 67},
      {"program change is ignored", {0x90, 60, 100, 0xC0, 5, 7}, 60},
  };
  for (const auto& c : cases) EXPECT_EQ(heldAfter(c.bytes), c.held) << c.what;
}

}  // namespace
