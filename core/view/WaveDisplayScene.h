#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/view/ColumnEnvelope.h"
#include "core/view/WaveDisplayModel.h"

// One vertex of the picture, in normalised device coordinates (x and y from
// -1 at the left and bottom to +1 at the right and top).
struct SceneVertex {
  float x, y;
  Rgba colour;
};

enum class ScenePrimitiveKind { TRIANGLE_STRIP, LINE_STRIP, LINES, POINTS };

// What a primitive shows, so that a reader of the picture can find it.
enum class ScenePart {
  LIMIT,             // shading from the limit to the right edge
  STRIPE,            // background stripe
  ENVELOPE_FILL,     // thick run of the column envelope
  ENVELOPE_OUTLINE,  // outline of a thick run
  ENVELOPE_LINE,     // thin run of the column envelope
  WAVE_LINE,         // sample-level line
  WAVE_POINTS,       // sample-level points at 8 or more pixels per sample
  RANGE,
  MARKER_BODY,  // marker line or band
  MARKER_HANDLE,
  LABEL_GLYPH,  // a marker's label
  GLOSS,        // translucent bands at the top and bottom
};

struct ScenePrimitive {
  ScenePrimitiveKind kind;
  ScenePart part;
  int index;                 // marker or range index, else 0
  float size;                // line width or point size in pixels
  std::size_t first, count;  // vertices
};

// The picture of a wave display for one repaint, in drawing order, built from
// the model without touching OpenGL; the window only replays it. The buffers
// are kept between repaints, so a repaint allocates nothing once they have
// grown.
class WaveDisplayScene {
 public:
  static constexpr Rgba kStripeColour{0.125f, 0.125f, 0.125f, 0.5f};
  static constexpr Rgba kLimitColour{0.2f, 0.2f, 0.2f, 1.0f};
  static constexpr Rgba kFillColour{0.75f, 0.12f, 0.06f, 1.0f};
  static constexpr Rgba kLineColour{0.8f, 0.12f, 0.06f, 1.0f};
  static constexpr Rgba kLabelColour{1.0f, 1.0f, 1.0f, 1.0f};

  void build(const WaveDisplayModel& model);

  Rgba background() const { return background_; }
  const std::vector<SceneVertex>& vertices() const { return vertices_; }
  const std::vector<ScenePrimitive>& primitives() const { return primitives_; }
  const ColumnEnvelope& envelope() const { return envelope_; }

 private:
  void begin(ScenePrimitiveKind kind, ScenePart part, float size, int index = 0);
  void vertex(float x, float y, Rgba colour);
  void rect(ScenePart part, int index, float x0, float y0, float x1, float y1, Rgba colour);
  void addLimit(const WaveDisplayModel& m);
  void addStripes(const WaveDisplayModel& m);
  void addEnvelope(const WaveDisplayModel& m);
  void addEnvelopeRun(const WaveDisplayModel& m, int first, int last, bool thick);
  void addSampleLine(const WaveDisplayModel& m);
  void addRanges(const WaveDisplayModel& m);
  void addMarker(const WaveDisplayModel& m, int index);
  void addGlyph(int index, int label, float left, float bottom, float width, float height);
  void addGloss();

  ColumnEnvelope envelope_;
  std::uint64_t envelopeGeneration_ = UINT64_MAX;  // data generation the envelope was given
  Rgba background_{0, 0, 0, 1};
  std::vector<SceneVertex> vertices_;
  std::vector<ScenePrimitive> primitives_;
};
