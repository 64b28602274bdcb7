#include "ports/audio/AudioOutput.h"

#include <rtaudio/RtAudio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ports/jack/JackClients.h"

namespace {

constexpr int kNameLength = 128;

// Shared by every AudioOutput: the library object that lists devices and
// the list itself, in probe order.
struct DeviceList {
  std::unique_ptr<RtAudio> audio;
  // Holds the library's own device numbers: if only devices 0 and 2 qualify, this is {0, 2} and
  // list entry 1 means device 2.
  std::vector<unsigned> ids;
  char name[kNameLength + 1] = {};
};

DeviceList& devices() {
  static DeviceList list;
  return list;
}

// Called under jackclients::lock().
RtAudio* probe() {
  DeviceList& list = devices();
  if (!list.audio) {
    // Making the object silences libjack's messages and then opens a
    // client: a discard that open set off would go unnoticed. Settled just
    // before, only a client dropped in the moment between the two opens
    // could still be missed.
    jackclients::settlePendingDiscard();
    try {
      list.audio = std::make_unique<RtAudio>();
    } catch (const RtAudioError& e) {
      std::printf("%s\n", e.getMessage().c_str());
    }
    jackclients::watchLibrary();
  }
  return list.audio.get();
}

void printError(RtAudioError::Type, const std::string& text) { std::printf("%s\n", text.c_str()); }

}  // namespace

void AudioOutput::scanDevices() {
  const auto lock = jackclients::lock();
  DeviceList& list = devices();
  list.ids.clear();
  RtAudio* audio = probe();
  if (!audio) return;
  try {
    const unsigned count = audio->getDeviceCount();
    for (unsigned id = 0; id < count && list.ids.size() < kMaxDevices; ++id) {
      const RtAudio::DeviceInfo info = audio->getDeviceInfo(id);
      if (info.probed && info.outputChannels >= 2) list.ids.push_back(id);
    }
  } catch (const RtAudioError& e) {
    std::printf("%s\n", e.getMessage().c_str());
  }
}

int AudioOutput::deviceCount() { return static_cast<int>(devices().ids.size()); }

const char* AudioOutput::deviceName(int i) {
  const auto lock = jackclients::lock();
  DeviceList& list = devices();
  if (i < 0 || i >= deviceCount()) return "None";
  list.name[0] = '\0';
  try {
    const RtAudio::DeviceInfo info = probe()->getDeviceInfo(list.ids[static_cast<std::size_t>(i)]);
    if (info.probed) {
      std::strncpy(list.name, info.name.c_str(), kNameLength);
      list.name[kNameLength] = '\0';
    }
  } catch (const RtAudioError& e) {
    std::printf("%s\n", e.getMessage().c_str());
  }
  return list.name;
}

int AudioOutput::defaultDevice() {
  const auto lock = jackclients::lock();
  DeviceList& list = devices();
  RtAudio* audio = probe();
  if (!audio || list.ids.empty()) return -1;
  try {
    const unsigned id = audio->getDefaultOutputDevice();
    for (std::size_t i = 0; i < list.ids.size(); ++i)
      if (list.ids[i] == id) return static_cast<int>(i);
  } catch (const RtAudioError& e) {
    std::printf("%s\n", e.getMessage().c_str());
  }
  return -1;
}

AudioOutput::AudioOutput(int device, unsigned sampleRate, Callback callback, void* userData)
    : callback_(callback), userData_(userData) {
  if (device < 0 || device >= deviceCount()) return;
  RtAudio::StreamParameters output;
  output.deviceId = devices().ids[static_cast<std::size_t>(device)];
  output.nChannels = 2;
  output.firstChannel = 0;
  RtAudio::StreamOptions options;
  options.flags = RTAUDIO_MINIMIZE_LATENCY | RTAUDIO_SCHEDULE_REALTIME;
  options.numberOfBuffers = 2;
  unsigned frames = kBufferFrames;
  const auto lock = jackclients::lock();
  RtAudio* audio = probe();
  try {
    audio->openStream(&output, nullptr, RTAUDIO_SINT16, sampleRate, &frames, &AudioOutput::streamCallback, this,
                      &options, &printError);
    // A discard the open itself set off left the stream's new client whole.
    discards_ = jackclients::discards();
    open_ = true;
    audio->startStream();
    running_ = true;
  } catch (const RtAudioError& e) {
    std::printf("%s\n", e.getMessage().c_str());
  }
}

AudioOutput::~AudioOutput() {
  if (!open_) return;
  const auto lock = jackclients::lock();
  if (discards_ != jackclients::discards()) {
    // libjack deleted the stream's client: closing the stream, now or when
    // the object goes, would read it. The object is let go and the next
    // call makes a new one.
    static_cast<void>(devices().audio.release());
    return;
  }
  RtAudio* audio = probe();
  try {
    if (audio->isStreamRunning()) audio->abortStream();
    audio->closeStream();
  } catch (const RtAudioError& e) {
    std::printf("%s\n", e.getMessage().c_str());
  }
}

int AudioOutput::streamCallback(void* output, void*, unsigned frames, double, unsigned, void* self) {
  auto* out = static_cast<AudioOutput*>(self);
  // The count is in samples, not frames: 1024 stereo frames give 2048.
  out->callback_(static_cast<std::int16_t*>(output), static_cast<int>(frames * 2), out->userData_);
  return 0;
}
