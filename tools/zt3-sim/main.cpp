// zt3-sim: a simulated ZT3 module. A MIDI client with an input and an output
// port of its own that answers the module's protocol, for tests and for
// users without the hardware.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/device/DeviceReplies.h"
#include "core/device/SimulatedModule.h"
#include "ports/midi/MidiApi.h"

namespace {

// Opens two virtual MIDI ports, passes each incoming message to a SimulatedModule and sends the
// replies back when they fall due. The command line fills one SimOptions, read by the module and
// by the main loop. A single thread polls the input, keeps the queue of waiting replies and sends
// them, so these need no locks. The signal handlers only raise a flag; the loop then ends and the
// module's changes are saved.
constexpr const char* kUsage =
    "Usage: zt3-sim [OPTIONS]\n\n"
    "A simulated ZT3 module: opens the MIDI ports \"CLIENT:MIDI in\" and \"CLIENT:MIDI out\"\n"
    "and answers the editor until it is stopped (Ctrl-C).\n\n"
    "  --state DIR          keep the slots in DIR between runs\n"
    "  --firmware X.YZ      firmware version to report (default 1.09)\n"
    "  --name CLIENT        MIDI client name (default \"ZT3 Simulator\")\n"
    "  --log FILE           log every message in hex (\"-\": standard error)\n"
    "Faults, for tests:\n"
    "  --delay MS           answer every request MS later\n"
    "  --drop-every N       leave every Nth request unanswered\n"
    "  --corrupt-every N    give every Nth data reply a wrong checksum\n"
    "  --late-every N       answer every Nth request --late-ms later (default 600)\n"
    "  --late-ms MS\n"
    "  --fail-chunk I[:CODE]  refuse data writes of chunk I with CODE (default 5)\n"
    "  --silent-chunk I     never answer requests for chunk I\n"
    "  --no-identity        never answer the identity request\n"
    "  --stuck-bootloader   stay in the bootloader when told to leave\n"
    "  --no-bootloader      never enter the bootloader\n";

// Set by the signal handlers and read on each pass of the main loop. With a plain bool the
// compiler could assume that it never changes inside the loop.
std::atomic<bool> stopRequested{false};

// On a bad digit version may be left half built ("1.0x" leaves 0x10), so callers must not use it
// after false.
bool parseVersion(const std::string& text, int& version) {
  // "1.09" -> 0x0109: each digit one hexadecimal digit of the packed version.
  if (text.size() != 4 || text[1] != '.') return false;
  version = 0;
  for (char c : {text[0], text[2], text[3]}) {
    if (c < '0' || c > '9') return false;
    version = version * 16 + (c - '0');
  }
  return true;
}

bool parseOptions(int argc, char** argv, SimOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so that it is not taken for the next option; call it once per
    // option. At the end of the line it gives an empty string, which the checks below refuse.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    auto number = [&](int& target) {
      const std::string v = value();
      // Digits only: "-5", "+5" and "5ms" are refused before std::stoi sees them.
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return false;
      target = std::stoi(v);
      return true;
    };
    bool ok = true;
    if (a == "--state") {
      o.stateDir = value();
      ok = !o.stateDir.empty();
    } else if (a == "--firmware") {
      ok = parseVersion(value(), o.firmwareVersion);
    } else if (a == "--name") {
      o.clientName = value();
      ok = !o.clientName.empty();
    } else if (a == "--log") {
      o.logPath = value();
      ok = !o.logPath.empty();
    } else if (a == "--delay") {
      ok = number(o.delayMs);
    } else if (a == "--drop-every") {
      ok = number(o.dropEvery);
    } else if (a == "--corrupt-every") {
      ok = number(o.corruptEvery);
    } else if (a == "--late-every") {
      ok = number(o.lateEvery);
    } else if (a == "--late-ms") {
      ok = number(o.lateMs);
    } else if (a == "--fail-chunk") {
      const std::string v = value();
      // sscanf returns the number of fields it filled: "3:7" gives 2, "3" gives 1 and leaves
      // failCode at its default, "x" gives 0 and an empty string EOF, which is negative.
      ok = std::sscanf(v.c_str(), "%d:%d", &o.failChunk, &o.failCode) >= 1 && o.failChunk >= 0;
    } else if (a == "--silent-chunk") {
      ok = number(o.silentChunk);
    } else if (a == "--no-identity") {
      o.noIdentity = true;
    } else if (a == "--stuck-bootloader") {
      o.stuckBootloader = true;
    } else if (a == "--no-bootloader") {
      o.noBootloader = true;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "zt3-sim: bad option '%s'\n\n%s", a.c_str(), kUsage);
      return false;
    }
  }
  return true;
}

// A null file_ means no logging, stderr is borrowed, and any other file is owned and closed by the
// destructor. Copying an object that owns a file would close it twice.
class HexLog {
 public:
  explicit HexLog(const std::string& path) {
    if (path == "-")
      file_ = stderr;
    else if (!path.empty())
      file_ = std::fopen(path.c_str(), "w");
  }
  ~HexLog() {
    if (file_ && file_ != stderr) std::fclose(file_);
  }
  // Needs the path given to the constructor: a null file_ is an error only if a path was asked
  // for.
  bool failed(const std::string& path) const { return !path.empty() && !file_; }
  void write(const char* direction, const std::vector<std::uint8_t>& bytes) {
    if (!file_) return;
    std::fputs(direction, file_);
    for (std::uint8_t b : bytes) std::fprintf(file_, " %02X", b);
    std::fputc('\n', file_);
    // Flushed after each message, so that another process can follow the log while the simulator
    // runs.
    std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

// A reply waiting for its time. The queue is in order of due, which the sending loop depends on.
struct Pending {
  std::chrono::steady_clock::time_point due;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  // Looked for ahead of the real parsing, so `--help` works even beside a bad option.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (!parseOptions(argc, argv, options)) return 2;
  HexLog log(options.logPath);
  if (log.failed(options.logPath)) {
    std::fprintf(stderr, "zt3-sim: cannot write the log '%s'\n", options.logPath.c_str());
    return 1;
  }

  SimulatedModule module(options);
  // Done before the ports exist, so no request can arrive ahead of the load.
  module.load();

  std::unique_ptr<RtMidiIn> in;
  std::unique_ptr<RtMidiOut> out;
  try {
    // Room for a burst of requests: a module drops nothing the editor sends.
    in = std::make_unique<RtMidiIn>(midiApi(), options.clientName, 1024);
    out = std::make_unique<RtMidiOut>(midiApi(), options.clientName);
    // RtMidi skips SysEx messages unless told otherwise; the first false lets them through, while
    // timing and active sensing stay filtered out.
    in->ignoreTypes(false, true, true);
    in->openVirtualPort("MIDI in");
    out->openVirtualPort("MIDI out");
  } catch (const RtMidiError& e) {
    std::fprintf(stderr, "zt3-sim: cannot open the MIDI ports: %s\n", e.what());
    return 1;
  }
  // Installed before the ready line, so whoever waits for that line can send SIGTERM at once and
  // still get the state saved.
  std::signal(SIGINT, [](int) { stopRequested = true; });
  std::signal(SIGTERM, [](int) { stopRequested = true; });
  std::printf("%s ready: ports \"MIDI in\" and \"MIDI out\", firmware %s\n", options.clientName.c_str(),
              firmwareVersionText(options.firmwareVersion).c_str());
  // Output redirected to a file is fully buffered; without the flush a waiting process would not
  // see the line while the loop runs.
  std::fflush(stdout);

  std::vector<Pending> pending;
  std::vector<std::uint8_t> message;
  while (!stopRequested) {
    bool idle = true;
    try {
      // Does not block: with nothing queued, the message comes back empty.
      in->getMessage(&message);
    } catch (const RtMidiError& e) {
      std::fprintf(stderr, "zt3-sim: %s\n", e.what());
      // Otherwise the message of an earlier pass could be handled a second time.
      message.clear();
    }
    const auto now = std::chrono::steady_clock::now();
    if (!message.empty()) {
      idle = false;
      log.write("<-", message);
      for (auto& reply : module.handle(message)) {
        const auto delay = std::chrono::milliseconds(options.delayMs + reply.extraDelayMs);
        // The module answers one request after the other: a late reply
        // holds back the ones behind it.
        const auto due = std::max(now + delay, pending.empty() ? now : pending.back().due);
        // If one reply is due at 600 ms and the next request comes at 10 ms without delay, its
        // reply is due at max(10, 600) = 600.
        pending.push_back({due, std::move(reply.bytes)});
      }
    }
    // Looking at the front is enough, because due times never decrease along the queue. A reply
    // without delay is due at this pass's `now` and goes out in the same pass.
    while (!pending.empty() && pending.front().due <= now) {
      idle = false;
      log.write("->", pending.front().bytes);
      try {
        out->sendMessage(&pending.front().bytes);
      } catch (const RtMidiError& e) {
        std::fprintf(stderr, "zt3-sim: %s\n", e.what());
      }
      // Removed even when sending failed, so one bad send cannot hold up the queue.
      pending.erase(pending.begin());
    }
    // Sleeps only after a pass without work: bursts are handled without pauses, and an idle
    // simulator does not keep a core busy.
    if (idle) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Replies still waiting at this point are dropped unsent.
  module.saveChanged();
  return 0;
}
