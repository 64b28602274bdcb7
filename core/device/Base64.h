#pragma once

// Binary payloads travel inside SysEx as standard base64 text with "="
// padding, one character per message byte.

// Writes 4 * ceil(count / 3) characters, no terminator; returns that number.
int base64Encode(const void* bytes, int count, char* out);

// Decodes the whole groups of four characters (a trailing partial group is
// ignored); characters outside the alphabet, "=" included, count as "A".
// Writes 3 bytes per group, even where padding makes the returned count
// smaller: `out` needs room for 3 * (count / 4) bytes.
int base64Decode(const char* chars, int count, void* out);
