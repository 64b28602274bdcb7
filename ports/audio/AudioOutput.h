#pragma once
#include <cstdint>

// The audio stream of the preview: 16-bit stereo, 1024-frame buffers, on one
// of the output devices that scanDevices() lists. One audio library object
// serves the device list and the stream, so at most one AudioOutput holds a
// stream at a time. The callback runs on the
// audio library's thread for every buffer. Library errors are written to
// standard output and leave the object silent; nothing is thrown.
class AudioOutput {
 public:
  using Callback = void (*)(std::int16_t* buffer, int count, void* userData);
  static constexpr int kMaxDevices = 32;
  static constexpr unsigned kBufferFrames = 1024;

  // Lists the devices with at least two output channels (the first 32).
  static void scanDevices();
  static int deviceCount();
  // The name of list entry i (at most 128 characters); empty when the device
  // cannot be probed, "None" outside the list. Valid until the next call.
  static const char* deviceName(int i);
  // The list entry of the system's default output, or -1.
  static int defaultDevice();

  // Opens and starts a stream on list entry `device`; outside the list the
  // object stays silent.
  AudioOutput(int device, unsigned sampleRate, Callback callback, void* userData);
  virtual ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Whether a stream was opened and started.
  bool isRunning() const { return running_; }

 private:
  static int streamCallback(void* output, void* input, unsigned frames, double time, unsigned status, void* self);

  Callback callback_;
  void* userData_;
  // libjack's count of discarded clients when the stream was opened.
  std::uint64_t discards_ = 0;
  bool open_ = false;
  bool running_ = false;
};
