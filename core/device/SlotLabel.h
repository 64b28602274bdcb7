#pragma once
#include <string>

// The module's slots as the editor labels them: user slots "U0".."U9",
// text-to-speech slots "A0".."E9" (letter = slot / 10, digit = slot % 10).
std::string slotLabel(int kind, int slot);
// Reads a label back (case-insensitive); false for anything else.
bool parseSlotLabel(const std::string& label, int& kind, int& slot);
