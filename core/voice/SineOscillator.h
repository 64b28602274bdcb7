#pragma once
#include <cstdint>

// The preview's plain sine: a recursive oscillator in Q30,
// y[n] = 2 y[n-1] - k y[n-1] - y[n-2] with k = 2 (1 - cos w), at one eighth
// of full scale. Audio thread only.
class SineOscillator {
 public:
  // Pitch of MIDI note `note`. The same pitch again keeps the running
  // oscillation, so a repeated note does not restart its phase.
  void start(int note);
  void render(std::int16_t* out, int frames);

 private:
  float frequency_ = 0;
  int amplitude_ = 0;
  std::int64_t k_ = 0;  // Q30
  std::int64_t previous_ = 0;
  std::int64_t current_ = 0;
};
