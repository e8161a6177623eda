#pragma once
// A scripted transport under the link, for the fuzz targets: the runtime functions the
// link calls (serial port, TCP client, clock, event queue), served from a script of byte
// chunks on a virtual clock. A wait advances the clock to the next chunk (or to its end),
// so a receive window of 2 s costs no real time. No Qt, no devices.

#include <cstdint>
#include <vector>

namespace scripted {

struct Chunk {
    double at; // seconds after the request went out
    std::vector<uint8_t> bytes;
};

// Starts a fresh script: the chunks arrive at their times after the next write, or after
// now when `from_now` (frames the unit sends on its own).
void reset(std::vector<Chunk> chunks, bool from_now = false);
// The bytes the link wrote (its request).
const std::vector<uint8_t>& written();
// Seconds on the virtual clock.
double now();
// After this virtual time a programmer event on the main panel's STOP button is queued
// (ends a wait for an autosend frame that never completes); negative: never.
void stop_at(double seconds);

} // namespace scripted
