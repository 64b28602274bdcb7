#pragma once
#include <string>
#include <string_view>

// A JSON string literal for arbitrary bytes: quotes, backslashes and control
// characters are escaped, bytes above 0x7F are read as Latin-1 characters,
// so that any wavetable name prints as valid JSON.
std::string jsonString(std::string_view bytes);
