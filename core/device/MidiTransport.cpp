/*
 * Supplies the default wait, which blocks the calling thread in real time.
 */
#include "core/device/MidiTransport.h"

#include <thread>

void MidiTransport::sleepFor(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }
