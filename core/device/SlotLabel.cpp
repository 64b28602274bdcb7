/*
 * Translates between a slot's kind and number and its two-character label.
 */
#include "core/device/SlotLabel.h"

#include <cctype>

#include "core/device/ProtocolConstants.h"

namespace {
constexpr char kSpeechRowLetters[] = "ABCDE";
}

// The number is not checked, so a speech slot must lie in 0..49. Speech slot 23 gives "C3".
std::string slotLabel(int kind, int slot) {
  if (kind == kSlotKindUser) return "U" + std::to_string(slot);
  return std::string(1, kSpeechRowLetters[slot / 10]) + std::to_string(slot % 10);
}

// Kind and slot are set only on success: "c3" gives speech slot 23.
bool parseSlotLabel(const std::string& label, int& kind, int& slot) {
  if (label.size() != 2 || !std::isdigit(static_cast<unsigned char>(label[1]))) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  const int digit = label[1] - '0';
  if (letter == 'U') {
    kind = kSlotKindUser;
    slot = digit;
    return true;
  }
  if (letter < 'A' || letter > 'E') return false;
  kind = kSlotKindSpeech;
  slot = (letter - 'A') * 10 + digit;
  return true;
}
