#pragma once
#include <string>

// The editor's version, one hexadecimal digit per decimal digit: 1.09.
inline constexpr int kEditorVersion = 0x109;

// "1.09": the three low hexadecimal digits, each in decimal, with a full
// stop after the first.
std::string versionText(int version);

// The About box: credits, the libraries the editor uses with their notices,
// and the version; lines separated by single line feeds.
std::string aboutText();
