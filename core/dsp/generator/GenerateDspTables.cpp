// Build-time generator of dsp/DspTables.h: writes the C++ definitions of
// kPolyphaseTable, kHannTable, kLowpassKernels and kCosineKernel to the file
// named on the command line.
//
// The interpolation kernel is a sinc with its cut-off at 0.7 of the input
// Nyquist frequency, tapered by a raised-cosine window that reaches 0.04 at
// four samples from the centre:
//     w(d) = 0.52 + 0.48 cos(pi d / 4),   |d| <= 4
// (weights 1, 0.96, 0.86, 0.70, 0.52, 0.34, 0.18, 0.08, 0.04 at d = 0, 0.5, ..., 4).
// The cut-off below Nyquist keeps the images of the 8-tap kernel out of the
// audible band when the preview voice pitches a sample up; the window keeps
// the pass band flat. Each row is scaled to a sum of 16384 (unity gain at 14
// fraction bits) and rounded to nearest; the few units that rounding leaves
// over go to the taps whose rounding moved them furthest the other way, so
// the sum is exact without biasing any one tap. Rows 129..255 are rows
// 127..1 reversed, which makes the kernel exactly symmetric in time.
//
// The preview voice's four low-pass kernels are built the same way with a
// window closer to Hann, w(d) = 0.508 + 0.492 cos(pi d / 4.01), and cut-offs
// 0.7 * 2^(-k/4) of the Nyquist frequency (k = 0..3, one per quarter octave
// of the spectral pitch). That window reproduces the module's own kernels to
// within a few units per tap. The cosine kernel is a plain crossfade between
// the two samples around the position: tap 4 = ceil(16384 (1 - cos(pi p/256)) / 2),
// tap 3 = 16384 - tap 4.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kPhases = 256;
constexpr int kTaps = 8;
constexpr int kCentreTap = 3;
constexpr double kCutoff = 0.7;
constexpr double kRowSum = 16384.0;
constexpr double kWindowHalfWidth = 4.0;
constexpr double kWindowPedestal = 0.52;
constexpr int kHannLength = 1024;
constexpr int kLowpassKernelCount = 4;
constexpr double kLowpassWindowPedestal = 0.508;
constexpr double kLowpassWindowHalfWidth = 4.01;

struct KernelShape {
  double cutoff;  // fraction of the input Nyquist frequency
  double pedestal;
  double halfWidth;
};

constexpr KernelShape kPolyphaseShape{kCutoff, kWindowPedestal, kWindowHalfWidth};

double windowedSinc(double x, const KernelShape& shape) {
  const double pi = std::numbers::pi;
  const double d = std::fabs(x);
  const double sinc = x == 0.0 ? shape.cutoff : std::sin(shape.cutoff * pi * x) / (pi * x);
  const double window = shape.pedestal + (1.0 - shape.pedestal) * std::cos(pi * d / shape.halfWidth);
  return sinc * window;
}

using Row = std::array<int, kTaps>;
using Rows = std::array<Row, kPhases>;

Row polyphaseRow(int phase, const KernelShape& shape) {
  std::array<double, kTaps> exact{};
  double sum = 0;
  for (int j = 0; j < kTaps; ++j) {
    exact[j] = windowedSinc(j - kCentreTap - phase / double(kPhases), shape);
    sum += exact[j];
  }
  Row row{};
  int total = 0;
  for (int j = 0; j < kTaps; ++j) {
    exact[j] *= kRowSum / sum;
    row[j] = static_cast<int>(std::floor(exact[j] + 0.5));
    total += row[j];
  }
  // Hand the rounding residue to the taps that rounding pushed furthest the
  // other way (ties: lower tap first, so the result is reproducible).
  int residue = static_cast<int>(kRowSum) - total;
  std::array<int, kTaps> order{};
  for (int j = 0; j < kTaps; ++j) order[j] = j;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double ea = exact[a] - row[a], eb = exact[b] - row[b];
    return residue > 0 ? ea > eb : ea < eb;
  });
  for (int k = 0; residue != 0 && k < kTaps; ++k) {
    row[order[k]] += residue > 0 ? 1 : -1;
    residue += residue > 0 ? -1 : 1;
  }
  return row;
}

// All 256 rows of a kernel: rows 0..128 computed, the rest mirrored.
// Returns false when the result is not exactly symmetric or a row does not
// sum to 16384.
bool buildKernel(const KernelShape& shape, Rows& rows) {
  for (int p = 0; p <= kPhases / 2; ++p) rows[p] = polyphaseRow(p, shape);
  for (int p = kPhases / 2 + 1; p < kPhases; ++p) {
    rows[p] = rows[kPhases - p];
    std::reverse(rows[p].begin(), rows[p].end());
  }
  Row middle = rows[kPhases / 2];
  std::reverse(middle.begin(), middle.end());
  if (middle != rows[kPhases / 2]) return false;
  for (const Row& r : rows) {
    int sum = 0;
    for (int v : r) sum += v;
    if (sum != static_cast<int>(kRowSum)) return false;
  }
  return true;
}

Rows cosineKernel() {
  Rows rows{};
  for (int p = 0; p < kPhases; ++p) {
    const int next = static_cast<int>(std::ceil(kRowSum * (1.0 - std::cos(std::numbers::pi * p / kPhases)) / 2.0));
    rows[p][kCentreTap + 1] = next;
    rows[p][kCentreTap] = static_cast<int>(kRowSum) - next;
  }
  return rows;
}

void writeRows(std::FILE* out, const Rows& rows) {
  for (int p = 0; p < kPhases; ++p) {
    std::fprintf(out, "    {");
    for (int j = 0; j < kTaps; ++j) std::fprintf(out, "%s%d", j ? ", " : "", rows[p][j]);
    std::fprintf(out, "},  // %d\n", p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  Rows polyphase{};
  std::array<Rows, kLowpassKernelCount> lowpass{};
  bool ok = buildKernel(kPolyphaseShape, polyphase);
  for (int k = 0; k < kLowpassKernelCount; ++k) {
    const KernelShape shape{kCutoff * std::pow(2.0, -k / 4.0), kLowpassWindowPedestal, kLowpassWindowHalfWidth};
    ok = ok && buildKernel(shape, lowpass[k]);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: a kernel is not symmetric or a row does not sum to 16384\n", argv[0]);
    return 1;
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated by dsp/generator/GenerateDspTables.cpp at build time. Do not edit.\n");
  std::fprintf(out, "#include \"core/dsp/DspTables.h\"\n\n");
  std::fprintf(out, "const std::int16_t kPolyphaseTable[kPolyphasePhases][kPolyphaseTaps] = {\n");
  writeRows(out, polyphase);
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "const std::int16_t kLowpassKernels[kLowpassKernelCount][kPolyphasePhases][kPolyphaseTaps] = {\n");
  for (const Rows& rows : lowpass) {
    std::fprintf(out, "  {\n");
    writeRows(out, rows);
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "const std::int16_t kCosineKernel[kPolyphasePhases][kPolyphaseTaps] = {\n");
  writeRows(out, cosineKernel());
  std::fprintf(out, "};\n\n");
  std::fprintf(out, "const std::int16_t kHannTable[kHannTableLength + 1] = {\n");
  for (int k = 0; k <= kHannLength; ++k) {
    const double c = std::cos(2.0 * std::numbers::pi * k / kHannLength);
    const int v = static_cast<int>(std::floor(32767.0 * (1.0 - c) / 2.0));
    std::fprintf(out, "%s%d,%s", k % 16 == 0 ? "    " : " ", v, k % 16 == 15 || k == kHannLength ? "\n" : "");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
