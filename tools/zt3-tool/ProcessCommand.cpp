// zt3-tool process IN.wtrs OUT.wtrs [--waves FIRST:END] OPERATION...: the
// editor's wave operations applied to a file.
#include <functional>

#include "core/dsp/WavetableLoading.h"
#include "core/dsp/WavetableOperations.h"
#include "core/model/FileMessages.h"
#include "core/model/Wavetable.h"
#include "tools/zt3-tool/ToolCommand.h"

namespace {

int run(const std::vector<std::string>& args);

const ToolCommand kProcess{"process", "apply the editor's wave operations to a .wtrs file",
                           "Usage: zt3-tool process IN.wtrs OUT.wtrs [--waves FIRST:END] OPERATION...\n\n"
                           "Reads IN.wtrs, prepares its levels as the editor does after loading, applies\n"
                           "the operations in the order given to waves FIRST..END-1 (all waves without\n"
                           "--waves) and writes OUT.wtrs (which may be IN.wtrs). Operations, with the\n"
                           "amounts of the editor's menu:\n"
                           "  --normalize        bring the peak of the range to full scale (one gain)\n"
                           "  --normalize-each   bring the peak of every wave to full scale\n"
                           "  --smooth           blend every wave with its neighbours (amount 0.75)\n"
                           "  --compress         move every wave's peak a quarter of the way to the loudest\n"
                           "  --bitcrush BITS    quantise the samples to BITS bits (1..15)\n"
                           "  --align-phases     set every harmonic to zero phase, pulse centred\n"
                           "Peaks include the band-limited levels of full-wave tables, as in the editor.\n",
                           run};
const CommandRegistration kRegistration(kProcess);

// Fixed amounts, quoted in the usage text above; change both together.
constexpr float kSmoothAmount = 0.75f;
constexpr float kCompressAmount = 0.25f;

using Operation = std::function<void(Wavetable&, int first, int end)>;

bool parseRange(const std::string& text, int& first, int& end) {
  const auto colon = text.find(':');
  // Splits at the first colon: "2:5" gives first 2 and end 5, meaning waves 2, 3 and 4. A missing
  // side as in ":5" fails, and so does "2:5:7", because parseInt rejects "5:7". The bounds are
  // compared with the table later, in run.
  return colon != std::string::npos && parseInt(text.substr(0, colon), first) && parseInt(text.substr(colon + 1), end);
}

int run(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // Operations are only collected while parsing and run after the table is loaded, so a mistake
  // anywhere on the command line is reported before any file is touched.
  std::vector<Operation> operations;
  bool ranged = false;
  int first = 0, end = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--waves") {
      if (i + 1 >= args.size() || !parseRange(args[i + 1], first, end))
        return usageError(kProcess, "--waves needs FIRST:END");
      // The range applies to every operation, wherever --waves stands among them; a repeated
      // --waves replaces the earlier one.
      ranged = true;
      ++i;
    } else if (a == "--normalize") {
      operations.push_back([](Wavetable& t, int f, int e) { normalize(t, false, f, e); });
    } else if (a == "--normalize-each") {
      operations.push_back([](Wavetable& t, int f, int e) { normalize(t, true, f, e); });
    } else if (a == "--smooth") {
      operations.push_back([](Wavetable& t, int f, int e) { smoothWaves(t, kSmoothAmount, f, e); });
    } else if (a == "--compress") {
      operations.push_back([](Wavetable& t, int f, int e) { compress(t, kCompressAmount, f, e); });
    } else if (a == "--align-phases") {
      operations.push_back([](Wavetable& t, int f, int e) { alignPhases(t, f, e); });
    } else if (a == "--bitcrush") {
      int bits = 0;
      if (i + 1 >= args.size() || !parseInt(args[i + 1], bits) || bits < 1 || bits > 15)
        return usageError(kProcess, "--bitcrush needs BITS from 1 to 15");
      // bits is captured by value because the local variable is gone by the time the operation
      // runs.
      operations.push_back([bits](Wavetable& t, int f, int e) { bitcrush(t, bits, f, e); });
      // Steps over the value, which would otherwise be taken for a file name.
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(kProcess, "unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usageError(kProcess, "expected IN.wtrs and OUT.wtrs");
  if (operations.empty()) return usageError(kProcess, "expected at least one OPERATION");

  std::string error;
  auto table = loadWavetableFile(files[0], error);
  if (!table) return fail("process", files[0] + ": " + error);
  // Checked before the wave count is used, since the operations work on waves.
  if (table->isSpeech()) return fail("process", files[0] + ": a speech table holds no waves");
  const int count = table->header.waveCount;
  // The range can only be settled here, once the wave count is known. For a table of 4 waves, 0:4
  // and 3:4 pass, while 2:2 (empty), 3:1 (reversed) and 3:5 (past the end) are refused.
  if (!ranged) {
    first = 0;
    end = count;
  } else if (first < 0 || first >= end || end > count) {
    return fail("process", "--waves " + std::to_string(first) + ":" + std::to_string(end) +
                               " is outside the table's waves 0:" + std::to_string(count));
  }
  // Each operation works on the result of the one before, so the order given matters: --normalize
  // --bitcrush 4 quantises the samples after the gain, the reverse order scales samples already
  // quantised.
  for (const auto& operation : operations) operation(*table, first, end);

  // Redirects the table from the input path to the output path. Writing starts only after every
  // operation has run, so a refused range leaves the output file as it was.
  table->setPath(files[1]);
  const int code = table->writeWtrs();
  if (code != kWtrsOk) {
    const char* message = wavetableErrorMessage(code);
    // The message can be null for a code without a text, and a std::string must not be built from
    // null.
    return fail("process", files[1] + ": " + (message ? message : "Cannot write the file !"));
  }
  return kExitOk;
}

}  // namespace
