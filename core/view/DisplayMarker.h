#pragma once
#include <cstdint>

struct Rgba {
  float r, g, b, a;
};

// Marker flags.
inline constexpr std::uint32_t MARKER_VISIBLE = 0x01;
inline constexpr std::uint32_t MARKER_HANDLE_LEFT = 0x02;   // square handle left of the line (wins over right)
inline constexpr std::uint32_t MARKER_HANDLE_RIGHT = 0x04;  // square handle right of the line
inline constexpr std::uint32_t MARKER_LABEL = 0x08;         // label glyph inside the handle
inline constexpr std::uint32_t MARKER_DRAGGABLE = 0x10;
inline constexpr std::uint32_t MARKER_SMALL = 0x20;  // handle and its grab zone at half size
inline constexpr std::uint32_t MARKER_BAND = 0x40;   // a band one snap unit wide instead of a line

// Range flags.
inline constexpr std::uint32_t RANGE_VISIBLE = 0x01;
inline constexpr std::uint32_t RANGE_DRAGGABLE = 0x10;

// A vertical mark on a wave display, at a sample position.
struct DisplayMarker {
  float position = 0;
  Rgba colour{0.75f, 0.6f, 0.0f, 1.0f};
  int label = 0;  // glyph index, 0..9 the digits, 10 a small "o"
  std::uint32_t flags = 0;
};

// A span between two edge markers, which may lie in either order.
struct DisplayRange {
  DisplayMarker* start = nullptr;
  DisplayMarker* end = nullptr;
  Rgba colour{0.75f, 0.3f, 0.3f, 0.35f};
  std::uint32_t flags = 0;
};
