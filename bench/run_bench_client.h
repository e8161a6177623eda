#pragma once
// The reference for the run mode's rate: a bare client that does nothing but the same round
// trips (order 8, value 0x00FC, 36-word reply) over a blocking loopback TCP socket.

#include "bench/bench_support.h"

// Round trips for `seconds` against 127.0.0.1:port, after a few unmeasured ones; false
// when it cannot connect or the link fails. `wake_ups` gets, for each round trip, the
// seconds from the reply's last bytes reaching the kernel to the read returning them: what
// waking a reader costs on this machine, which every client here pays.
bool bare_round_trips(int port, double seconds, WindowRates& rates, std::vector<double>& wake_ups);
